// Loading the plug-in named on the command line and starting one instance of it,
// for the commands that talk to a live instance (--info, and later the editor modes).
#pragma once

#include <memory>
#include <string>

#include "renderer/lib/hosted_effect.h"
#include "renderer/lib/plugin_library.h"
#include "renderer/cli/arguments.h"

// --plugin PATH, or QuellarV20.so in the folder of this executable.
std::string PluginPath(const tArguments& args);

bool LoadPlugin(const tArguments& args, qhost::tPluginLibrary* library, std::string* error);

// The library outlives the instance (members are destroyed in reverse order).
struct tPluginSession {
  qhost::tPluginLibrary library;
  std::unique_ptr<qhost::tHostedEffect> effect;
};

// Loads the plug-in, creates an instance, starts it at `sampleRate` with the block size of
// the arguments and applies their --set values.
bool OpenSession(const tArguments& args, float sampleRate, tPluginSession* session, std::string* error);
