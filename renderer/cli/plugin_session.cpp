/*
 * Gets a plug-in ready for a command in a fixed order: load the library, create the instance,
 * start it, then apply the settings. The first step that fails ends the sequence with its reason
 * in error.
 */
#include "renderer/cli/plugin_session.h"

#include "renderer/lib/parameter_settings.h"

std::string PluginPath(const tArguments& args) {
  return args.pluginPath.empty() ? qhost::ExecutableDir() + "/QuellarV20.so" : args.pluginPath;
}

bool LoadPlugin(const tArguments& args, qhost::tPluginLibrary* library, std::string* error) {
  return library->Load(PluginPath(args), error);
}

bool OpenSession(const tArguments& args, float sampleRate, tPluginSession* session, std::string* error) {
  if (!LoadPlugin(args, &session->library, error)) return false;
  // The session already owns the library here, so the instance is destroyed before it even when a
  // later step fails.
  session->effect = qhost::tHostedEffect::Create(session->library, error);
  if (!session->effect) return false;
  session->effect->Start(sampleRate, args.blockSize);
  return qhost::ApplySettings(*session->effect, args.settings, error);
}
