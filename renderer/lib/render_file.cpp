/*
 * Renders one sound file through a new plug-in instance into a temporary file that takes the
 * output's place only at the end. Whatever can be refused is checked before the temporary is
 * created, and each failing step returns at once, so Commit is reached only after a complete
 * render and a successful Close.
 */
#include "renderer/lib/render_file.h"

#include "renderer/lib/atomic_output_file.h"
#include "renderer/lib/hosted_effect.h"
#include "renderer/lib/sound_file.h"

namespace qhost {

bool RenderFile(const tPluginLibrary& library, const std::string& in, const std::string& out,
                const tRenderOptions& options, std::string* error, tRenderSummary* summary) {
  tSoundFileReader reader;
  if (!reader.Open(in, error)) return false;
  const tSoundFormat& input = reader.Format();
  if (SameFile(in, out)) {
    *error = "refusing to overwrite the input " + in + " (" + out + " is the same file)";
    return false;
  }
  int outFormat = 0;
  // The extension is checked before the plug-in runs; the channel count is checked again below.
  if (!OutputFormatFor(out, input.format, 2, input.sampleRate, &outFormat, error)) return false;

  auto effect = tHostedEffect::Create(library, error);
  if (!effect) return false;
  if (!CheckChannels(*effect, input.channels, error)) return false;
  effect->Start(static_cast<float>(input.sampleRate), options.blockSize);
  if (!ApplySettings(*effect, options.settings, error)) return false;
  // The output's channel count comes from the plug-in, not from the input, so the format is
  // settled again with it.
  const int channels = effect->NumOutputs();
  if (!OutputFormatFor(out, input.format, channels, input.sampleRate, &outFormat, error)) return false;

  tAtomicOutputFile file;
  if (!file.Create(out, error)) return false;
  tSoundFileWriter writer;
  if (!writer.OpenFd(file.Fd(), {outFormat, channels, input.sampleRate, input.frames}, error)) return false;
  // Filled before the render, so the caller has these values even when RenderStream fails.
  if (summary) *summary = {input.sampleRate, input.frames, effect->InitialDelay()};
  if (!RenderStream(*effect, reader, input.frames, writer, options.blockSize, options.progress, error)) return false;
  // Closed before Commit, so that the file is finished when it takes its final name.
  if (!writer.Close(error)) return false;
  return file.Commit(error);
}

}  // namespace qhost
