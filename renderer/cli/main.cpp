// quellar-render: a command-line VST 2 host. The commands are in *_command.cpp and
// register themselves in the command table.
#include <iostream>
#include <string>

#include "renderer/cli/arguments.h"
#include "renderer/cli/command_table.h"
#include "renderer/cli/preset_option.h"

int main(int argc, char** argv) {
  const tCommandTable& table = tCommandTable::Instance();
  if (argc < 2) {
    PrintUsage(std::cerr, table);
    return 2;
  }
  tArguments args;
  std::string error;
  if (!ParseArguments(argc, argv, table, &args, &error)) return Fail(error, 2);
  if (args.help) {
    PrintUsage(std::cout, table);
    return 0;
  }
  if (args.listPresets) {
    PrintPresets(std::cout);
    return 0;
  }
  return args.command->run(args);
}
