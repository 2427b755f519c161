// The command line of quellar-render, parsed into one structure shared by all commands.
#pragma once

#include <string>
#include <vector>

#include "tools/hostlib/parameter_settings.h"
#include "tools/quellar-render/command_table.h"

struct tArguments {
  const tCommand* command = nullptr;  // never null after a successful parse
  std::string commandValue;           // the value of the command's flag, if it takes one
  std::vector<std::string> positional;
  std::string pluginPath;  // empty: the default plug-in beside the tool
  int blockSize = 512;
  std::vector<qhost::tParameterSetting> settings;
  bool help = false;
};

// Options may come before, between or after the positional arguments, as "--opt VALUE"
// or "--opt=VALUE"; "--" ends the options. False with a one-line reason on misuse.
bool ParseArguments(int argc, const char* const* argv, const tCommandTable& table, tArguments* args,
                    std::string* error);

// A whole number from 1 to qhost::kMaxBlockSize and nothing else.
bool ParseBlockSize(const std::string& text, int* blockSize);
