// quellar-render IN OUT: renders an audio file through the plug-in.
#include "tools/hostlib/atomic_output_file.h"
#include "tools/hostlib/render_file.h"
#include "tools/quellar-render/arguments.h"
#include "tools/quellar-render/command_table.h"
#include "tools/quellar-render/plugin_session.h"
#include "tools/quellar-render/progress_bar.h"

namespace {

int RunRender(const tArguments& args) {
  const std::string& in = args.positional[0];
  const std::string& out = args.positional[1];
  std::string error;
  qhost::tPluginLibrary library;
  if (!LoadPlugin(args, &library, &error)) return Fail(error);

  qhost::RemoveTemporaryOnInterrupt();
  tProgressBar bar;
  qhost::tRenderOptions options;
  options.blockSize = args.blockSize;
  options.settings = args.settings;
  options.progress = [&bar](int64_t done, int64_t total) { bar.Update(done, total); };
  const bool ok = qhost::RenderFile(library, in, out, options, &error);
  bar.Finish();
  return ok ? 0 : Fail(error);
}

const tCommandRegistration kRender({"", "", 2, 2, "IN OUT [--set NAME=VALUE]... [--plugin PATH] [--block N]",
                                    "render IN through the plug-in into OUT (.wav .flac .aiff .ogg)", RunRender});

}  // namespace
