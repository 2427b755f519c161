// One input file rendered into one or more outputs through fresh instances of a
// plug-in: one instance per output, all fed from a single read of the input. This
// is how quellar-render writes a song's two stems, Remove and Isolate, in one pass.
// With an offline quality the separator takes the instances' place. Inputs of more
// than two channels go through a channel plan (channel_plan.h) first.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "renderer/lib/parameter_settings.h"
#include "renderer/lib/plugin_library.h"
#include "renderer/lib/render_loop.h"
#include "renderer/lib/separated_render.h"

namespace qhost {

struct tJobOutput {
  std::string path;
  // Settings for this output's instance only, applied after the common ones (the
  // mode of a stem).
  std::vector<tParameterSetting> settings;
};

struct tJob {
  std::string input;
  std::vector<tJobOutput> outputs;
};

struct tJobOptions {
  int blockSize = 512;
  std::vector<tParameterSetting> settings;  // for every instance
  bool floatSamples = false;                // 32-bit float where the container holds it
  bool replace = false;                     // write over existing outputs
  bool tags = true;  // the input's tags and cover, titled for the stem, in every output; off: the audio alone
  // Files no output may be (the inputs of the whole run), besides the job's own input.
  std::vector<std::string> protectedPaths;
  tProgressFn progress;  // output frames written, and the (estimated) total
  // High or Best: render offline instead of through the plug-in (separated_render.h);
  // the library is then not used.
  tQuality quality = tQuality::Default;
  // Peak normalisation: every output is rendered into a float temporary beside it first,
  // and written scaled so that the loudest sample of all the job's outputs (one gain for
  // all, so stems still add up to the input) is at normalizeDb dBFS at most. Only
  // lowers: an output already below the level is written as it was rendered.
  bool normalize = false;
  double normalizeDb = -1.0;
};

// What became of one output's samples.
struct tOutputReport {
  std::string path;
  // Samples beyond what the encoding holds: clamped in PCM; kept when lossy, but players clip them.
  int64_t clippedSamples = 0;
  double peakDb = -INFINITY;  // of the samples as rendered (at the encoder's rate), before any normalisation
  double gainDb = 0;          // the normalisation applied
};

struct tJobReport {
  int sampleRate = 0;
  int64_t frames = 0;  // as decoded: every output has as many (at its own rate)
  int latency = 0;     // the initialDelay that was removed
  // What was noticed about the input, one sentence each without the file's name
  // (damaged audio made silent, a mono file, a surround file's channels, ...).
  std::vector<std::string> notes;
  std::vector<tOutputReport> outputs;  // one per output of the job, in order; filled when it succeeded
};

// Called with the input's estimated length once it is open, before rendering.
using tJobStartFn = std::function<void(int64_t estimatedFrames)>;

// Opens the input, checks every output (not an input of the run, not a folder, not
// existing unless `replace`, a format that can be written), renders, and commits all
// outputs only when all are complete: on failure none is left (nor a temporary), and
// existing files stay as they were. False with a one-line reason.
bool RunJob(const tPluginLibrary& library, const tJob& job, const tJobOptions& options, tJobReport* report,
            std::string* error, const tJobStartFn& started = nullptr);

}  // namespace qhost
