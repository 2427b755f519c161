// A stereo signal written as a 32-bit float WAV file.
#pragma once

#include <string>

#include "tools/demo/stereo.h"

namespace demo {

// False with a one-line reason when the file cannot be written.
bool WriteStereo(const std::string& path, const tStereo& s, int rate, std::string* error);

}  // namespace demo
