// The effect's class id: the same four words on every system (MakeTuid lays
// them out in the system's byte order), written as hosts write it in preset
// files and project files.
#pragma once

#include "formats/vst3/vst3_abi.h"

namespace quellar::vst3 {

inline constexpr uint32_t kEffectClassWords[4] = {0xAA2765F8, 0xEFCE4B90, 0xBE6D3696, 0x84DD50D6};
inline constexpr tUid kEffectClass =
    MakeTuid(kEffectClassWords[0], kEffectClassWords[1], kEffectClassWords[2], kEffectClassWords[3]);
inline constexpr char kEffectClassText[] = "AA2765F8EFCE4B90BE6D369684DD50D6";

}  // namespace quellar::vst3
