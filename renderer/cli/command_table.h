// The commands of quellar-render. Each command lives in its own file and adds itself
// to the table with a static tCommandRegistration, so a new mode (say, --edit) is one
// new .cpp file here and touches nothing else:
//
//   static const tCommandRegistration kEdit({"--edit", "", 0, 0,
//       "--edit [--plugin PATH] [--set NAME=VALUE]...", "open the editor in a window", RunEdit});
//
// A command is chosen by its flag; the command with an empty flag (rendering) runs when
// no command flag is given.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct tArguments;

struct tCommand {
  std::string flag;       // "--info"; empty for the default command
  std::string valueName;  // when the flag takes a value, its name in the usage ("FILE")
  int minPositional = 0;
  int maxPositional = 0;
  std::string synopsis;                          // everything after the program name in the usage line
  std::string summary;                           // one line for --help
  int (*run)(const tArguments& args) = nullptr;  // returns the exit code
};

class tCommandTable {
 public:
  static tCommandTable& Instance();
  void Add(const tCommand& command) { commands_.push_back(command); }
  // The command with this flag, or nullptr; "" gives the default command.
  const tCommand* Find(const std::string& flag) const;
  const std::vector<tCommand>& Commands() const { return commands_; }

 private:
  std::vector<tCommand> commands_;
};

struct tCommandRegistration {
  explicit tCommandRegistration(const tCommand& command) { tCommandTable::Instance().Add(command); }
};

// The tool's name as messages start with it.
inline constexpr const char* kToolName = "quellar-render";

// Prints "quellar-render: MESSAGE" on stderr and returns `code` (for `return Fail(...)`).
int Fail(const std::string& message, int code = 1);

void PrintUsage(std::ostream& out, const tCommandTable& table);
