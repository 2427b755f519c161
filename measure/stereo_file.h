// A stereo signal written as a 32-bit float WAV file, and read from any sound file.
#pragma once

#include <string>

#include "measure/stereo.h"

namespace demo {

// False with a one-line reason when the file cannot be written.
bool WriteStereo(const std::string& path, const tStereo& s, int rate, std::string* error);

// The first two channels of a sound file (a mono file in both), its rate and, when asked
// for, its channel count; false with a one-line reason.
bool ReadStereo(const std::string& path, tStereo* s, int* rate, std::string* error, int* channels = nullptr);

}  // namespace demo
