// quellar-render --version: the tool's name and version on one line. The version is
// the project's (project(VERSION) in the top CMakeLists.txt), passed in at build time.
#include <iostream>

#include "renderer/cli/arguments.h"
#include "renderer/cli/command_table.h"

namespace {

int RunVersion(const tArguments&) {
  std::cout << kToolName << ' ' << QUELLAR_VERSION << '\n';
  return 0;
}

const tCommandRegistration kVersion({"--version", "", 0, 0, "--version", "print the tool's name and version",
                                     RunVersion});

}  // namespace
