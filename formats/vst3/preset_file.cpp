/*
 * Builds the whole preset file in memory, in the order of its bytes, and patches in the one offset
 * that isn't known until the state has been encoded.
 */
#include "formats/vst3/preset_file.h"

#include <cstring>

#include "formats/vst3/class_id.h"
#include "formats/vst3/vst3_state.h"

namespace quellar::vst3 {

namespace {

void Put(std::vector<uint8_t>& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutId(std::vector<uint8_t>& out, const char* id, size_t n) {
  for (size_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(id[i]));
}

}  // namespace

std::vector<uint8_t> PresetFileOf(const tPreset& preset) {
  std::vector<uint8_t> out;
  PutId(out, "VST3", 4);
  Put(out, 1, 4);
  PutId(out, kEffectClassText, 32);
  const size_t listOffsetAt = out.size();
  Put(out, 0, 8);  // the chunk list's offset, known at the end
  const uint64_t stateAt = out.size();
  const std::vector<uint8_t> state = EncodeState(tState{preset.Values, false});
  for (uint8_t b : state) out.push_back(b);
  const uint64_t listAt = out.size();
  PutId(out, "List", 4);
  Put(out, 1, 4);
  PutId(out, "Comp", 4);
  Put(out, stateAt, 8);
  Put(out, state.size(), 8);
  // Fills the eight zero bytes reserved at offset 40 (4 + 4 + 32), low byte first as Put does. The
  // state starts at 48, so the value is 48 plus the state's size.
  for (int i = 0; i < 8; ++i) out[listOffsetAt + static_cast<size_t>(i)] = static_cast<uint8_t>(listAt >> (8 * i));
  return out;
}

}  // namespace quellar::vst3
