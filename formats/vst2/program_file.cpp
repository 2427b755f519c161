/*
 * Builds a preset's program file in memory, word by word, with shifts that give the same byte
 * order on every machine.
 */
#include "formats/vst2/program_file.h"

#include <bit>
#include <cstring>

#include "formats/vst2/quellar.h"

namespace quellar {

namespace {

void PutWord(std::string& out, uint32_t word) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((word >> shift) & 0xFF);
}

}  // namespace

std::string ProgramFile(const tPreset& preset) {
  std::string out;
  out.reserve(kProgramFileBytes);
  PutWord(out, vst2::FourCC("CcnK"));
  // Leaves out the first two words. The fixed part is seven words plus 28 name bytes, 56 in all,
  // so this is 48 plus 4 per parameter.
  PutWord(out, static_cast<uint32_t>(kProgramFileBytes - 8));
  PutWord(out, vst2::FourCC("FxCk"));
  PutWord(out, 1);
  PutWord(out, static_cast<uint32_t>(TQuellar::kUniqueId));
  PutWord(out, kPlugInVersion);
  PutWord(out, kParameterCount);
  char name[kProgramNameBytes] = {};
  // Copies at most 27 bytes, so the last one stays zero.
  std::strncpy(name, preset.Name, kProgramNameBytes - 1);
  out.append(name, kProgramNameBytes);
  for (int i = 0; i < kParameterCount; ++i) PutWord(out, std::bit_cast<uint32_t>(preset.Values[i]));
  return out;
}

}  // namespace quellar
