// A stereo signal written as a 32-bit float WAV file, read from any audio file, and
// rendered from one file into another, all as quellar-render reads, renders and writes.
#pragma once

#include <string>
#include <vector>

#include "measure/stereo.h"
#include "renderer/lib/parameter_settings.h"
#include "renderer/lib/plugin_library.h"

namespace demo {

// False with a one-line reason when the file cannot be written.
bool WriteStereo(const std::string& path, const tStereo& s, int rate, std::string* error);

// The first two channels of an audio file (a mono file in both), its rate and, when asked
// for, its channel count; false with a one-line reason.
bool ReadStereo(const std::string& path, tStereo* s, int* rate, std::string* error, int* channels = nullptr);

// Renders `in` into `out` through a fresh instance of the loaded plug-in with `settings`,
// as quellar-render does, with float samples kept as they are and no tags (an existing
// `out` is replaced). The plug-in's latency is removed and reported in *latency.
bool RenderStereo(const qhost::tPluginLibrary& library, const std::string& in, const std::string& out,
                  const std::vector<qhost::tParameterSetting>& settings, std::string* error, int* latency = nullptr);

}  // namespace demo
