// VST 2 program files (.fxp) of the presets: what a host loads through its
// "load program" command. Big-endian throughout:
//   'CcnK', byte size of the rest, 'FxCk' (a regular program of float
//   parameters), format version 1, the plug-in's unique ID, the plug-in's
//   version, the number of parameters, the program name in 28 zero-padded
//   bytes, then each parameter as a 32-bit float.
#pragma once

#include <cstdint>
#include <string>

#include "core/presets.h"

namespace quellar {

// The effect record's version field, which hosts compare with the file's.
inline constexpr int32_t kPlugInVersion = 1;
inline constexpr size_t kProgramNameBytes = 28;
inline constexpr size_t kProgramFileBytes = 56 + 4 * kParameterCount;

// The whole file; the program is named after the preset.
std::string ProgramFile(const tPreset& preset);

}  // namespace quellar
