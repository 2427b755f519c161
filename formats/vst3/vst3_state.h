// The instance's state as the VST 3 host saves it: the values keyed by the
// table's symbols (the bypass as "bypass"), so that a reordered or grown table
// still reads old states.
//
//   "QLV3", uint32 version, uint32 count, count x { uint8 length, symbol, float32 }
//
// all little-endian. A state of a newer version loads the symbols this version
// knows and ignores the rest (and anything after the entries); a damaged one
// (wrong tag, version 0, cut short, absurd counts or lengths, a NaN) is refused
// as a whole and changes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/parameter_table.h"
#include "formats/vst3/vst3_abi.h"

namespace quellar::vst3 {

inline constexpr uint32_t kStateVersion = 1;

struct tState {
  tParameterValues values;
  bool bypass = false;
};

std::vector<uint8_t> EncodeState(const tState& state);
// Decodes over `base`: the symbols the stream lacks keep base's values.
std::optional<tState> DecodeState(const std::vector<uint8_t>& bytes, const tState& base);

// The host's stream: all of it written, or read up to its end (at most 1 MiB).
bool WriteAll(IBStream* stream, const std::vector<uint8_t>& bytes);
std::optional<std::vector<uint8_t>> ReadAll(IBStream* stream);

}  // namespace quellar::vst3
