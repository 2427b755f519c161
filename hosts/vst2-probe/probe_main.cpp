/*
 * Keeps the table of commands and runs the one named by the first argument. Static registrations
 * fill the table before main looks through it; main then checks the argument count and returns the
 * command's own exit code. Exit code 2 stands for a missing or unknown command or too few
 * arguments.
 */
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hosts/vst2-probe/probe_command.h"
#include "hosts/vst2-probe/probe_host.h"

namespace qprobe {

namespace {
std::vector<tProbeCommand>& Table() {
  // Built on first use, so registrations in other source files can run in any order during static
  // initialisation.
  static std::vector<tProbeCommand> table;
  return table;
}
}  // namespace

tProbeRegistration::tProbeRegistration(const tProbeCommand& command) { Table().push_back(command); }
const std::vector<tProbeCommand>& ProbeCommands() { return Table(); }

int Fail(const std::string& message, int code) {
  std::fprintf(stderr, "quellar-probe: %s\n", message.c_str());
  return code;
}

bool ParseInt(const std::string& text, int* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // Trailing text is refused: "12x" stops at the x. *out keeps its old value on failure.
  if (*end != '\0' || v < -2147483647L || v > 2147483647L) return false;
  *out = static_cast<int>(v);
  return true;
}

bool ParseDouble(const std::string& text, double* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  *out = std::strtod(text.c_str(), &end);
  // Unlike in ParseInt, *out has already been written when this is false.
  return *end == '\0';
}

}  // namespace qprobe

int main(int argc, char** argv) {
  using namespace qprobe;
  quellar::os::SetFpuState(kHostFpuState);
  if (argc >= 2) {
    const std::string name = argv[1];
    for (const auto& command : ProbeCommands()) {
      if (name != command.name) continue;
      const tArgs args(argv + 2, argv + argc);
      if (args.size() < command.minArgs)
        return Fail(std::string("usage: quellar-probe ") + command.name + " " + command.usage, 2);
      return command.run(args);
    }
  }
  std::fprintf(stderr, "usage:\n");
  for (const auto& command : ProbeCommands())
    std::fprintf(stderr, "  quellar-probe %s %s\n", command.name, command.usage);
  return 2;
}
