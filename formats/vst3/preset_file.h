// The presets as VST 3 preset files (.vstpreset), written from the one preset
// table: the header ("VST3", version 1, the class id in 32 hex digits, the
// offset of the chunk list), the component's state as the plug-in writes it
// (vst3_state.h) in the chunk "Comp", and the chunk list. All integers
// little-endian. Hosts list the files they find in the presets folder of the
// plug-in (~/.vst3/presets/Quellar Audio/Quellar on Linux) by file name.
#pragma once

#include <cstdint>
#include <vector>

#include "core/presets.h"

namespace quellar::vst3 {

std::vector<uint8_t> PresetFileOf(const tPreset& preset);

}  // namespace quellar::vst3
