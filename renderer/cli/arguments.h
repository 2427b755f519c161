// The command line of quellar-render, parsed into one structure shared by all commands.
#pragma once

#include <string>
#include <vector>

#include "renderer/lib/parameter_settings.h"
#include "renderer/lib/separated_render.h"
#include "renderer/cli/command_table.h"

// Files rendered at a time at most (-j).
inline constexpr int kMaxJobs = 64;

struct tArguments {
  const tCommand* command = nullptr;  // never null after a successful parse
  std::string commandValue;           // the value of the command's flag, if it takes one
  std::vector<std::string> positional;
  std::string pluginPath;  // empty: the default plug-in beside the tool
  int blockSize = 512;
  std::vector<qhost::tParameterSetting> settings;
  std::vector<std::string> setKeys;  // the names given with --set (a preset's are not among them)
  bool help = false;
  bool listPresets = false;  // --preset list
  // Rendering.
  bool stems = false;         // both modes, Remove and Isolate, from one read of each input
  std::string outDir;         // where outputs go (default: beside each input)
  std::string format;         // the outputs' extension in batch runs ("mp3"); empty: the input's
  int jobs = 0;               // files at a time; 0: one per core
  bool force = false;         // replace existing outputs
  bool quiet = false;         // no progress and no list of what was written
  bool floatSamples = false;  // 32-bit float PCM where the container holds it
  qhost::tQuality quality = qhost::tQuality::Default;  // high, best: offline instead of the plug-in
  std::string summaryPath;    // --summary FILE: what the run did, as JSON
  bool normalize = false;     // --normalize[=LEVEL]: outputs lowered to peak at LEVEL when louder
  double normalizeDb = -1.0;  // LEVEL, in dBFS
};

// Options may come before, between or after the positional arguments, as "--opt VALUE"
// or "--opt=VALUE"; "--" ends the options. False with a one-line reason on misuse.
bool ParseArguments(int argc, const char* const* argv, const tCommandTable& table, tArguments* args,
                    std::string* error);

// --normalize's LEVEL: "-0.3dB", "-1 dBFS", "-2" (dBFS, from -40 to 0).
bool ParseNormalizeLevel(const std::string& text, double* levelDb);

// A whole number from 1 to qhost::kMaxBlockSize and nothing else.
bool ParseBlockSize(const std::string& text, int* blockSize);
