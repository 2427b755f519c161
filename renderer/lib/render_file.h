// Offline rendering of one audio file through a VST 2 plug-in.
#pragma once

#include <string>
#include <vector>

#include "renderer/lib/parameter_settings.h"
#include "renderer/lib/plugin_library.h"
#include "renderer/lib/render_loop.h"

namespace qhost {

struct tRenderOptions {
  int blockSize = 512;
  std::vector<tParameterSetting> settings;
  tProgressFn progress;  // may be empty
};

// What was rendered, for reports.
struct tRenderSummary {
  int sampleRate = 0;
  int64_t frames = 0;
  int latency = 0;  // the initialDelay that was removed
};

// Renders `in` into `out` through a fresh instance of the loaded plug-in: opens the input,
// refuses an `out` that is the same file as `in`, starts the instance at the file's rate
// and the block size, applies the settings and runs RenderStream. The output has the
// input's length and rate, the plug-in's channel count and the format OutputFormatFor
// picks; it is written through a temporary file, so on failure no output (and no
// temporary) is left and an existing `out` stays as it was. False with a one-line reason.
bool RenderFile(const tPluginLibrary& library, const std::string& in, const std::string& out,
                const tRenderOptions& options, std::string* error, tRenderSummary* summary = nullptr);

}  // namespace qhost
