// quellar-probe: a small VST 2 host built from the same sources for Linux and for
// Windows, so that the two builds of the plug-in can be driven alike and their
// answers compared (tests/windows runs the Windows one under Wine):
//
//   quellar-probe info PLUGIN                  identity, parameters, latency per rate
//   quellar-probe render PLUGIN IN OUT RATE BLOCK [INDEX=VALUE]...
//   quellar-probe compare A B TOLERANCE        two renders, sample by sample
//
// Audio files are raw interleaved stereo 32-bit floats (raw_stereo.h), pictures
// PPM files (ppm_file.h). Commands that only one system has live in files built
// there only: the demo mix and the picture comparison on Linux
// (demo_mix_command.cpp, picture_command.cpp), the editor in a Win32 host window
// on Windows (editor_commands_win32.cpp).
// Each command registers itself with a static tProbeRegistration.
#pragma once

#include <string>
#include <vector>

namespace qprobe {

using tArgs = std::vector<std::string>;

struct tProbeCommand {
  const char* name;
  const char* usage;  // the arguments after the command's name
  size_t minArgs;
  int (*run)(const tArgs& args);  // returns the exit code
};

struct tProbeRegistration {
  explicit tProbeRegistration(const tProbeCommand& command);
};

const std::vector<tProbeCommand>& ProbeCommands();

// Prints "quellar-probe: MESSAGE" on stderr and returns `code`.
int Fail(const std::string& message, int code = 1);

// Parses a whole decimal number; false when `text` is not one.
bool ParseInt(const std::string& text, int* out);
bool ParseDouble(const std::string& text, double* out);

}  // namespace qprobe
