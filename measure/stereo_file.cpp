/*
 * Moves stereo signals between memory and sound files in blocks, and hands file-to-file rendering
 * to the job runner. Each function returns false as soon as a step fails, so results passed back
 * through pointers are complete only after true.
 */
#include "measure/stereo_file.h"

#include <cstdint>
#include <vector>

#include "renderer/lib/media_file.h"
#include "renderer/lib/render_job.h"
#include "renderer/lib/sound_file.h"

namespace demo {

namespace {

constexpr int64_t kBlock = 4096;

}  // namespace

bool WriteStereo(const std::string& path, const tStereo& s, int rate, std::string* error) {
  // The source is given a pointer to this copy, so the copy is declared first and outlives it.
  std::vector<std::vector<float>> planar{s.left, s.right};
  qhost::tMemorySource source(&planar);
  qhost::tSoundFileWriter writer;
  if (!writer.OpenPath(path, {qhost::kFormatWavFloat, 2, rate}, error)) return false;
  std::vector<float> block(2 * kBlock);
  for (int64_t n; (n = source.Read(block.data(), kBlock)) > 0;)
    if (!writer.Write(block.data(), n, error)) return false;
  return writer.Close(error);
}

bool ReadStereo(const std::string& path, tStereo* s, int* rate, std::string* error, int* channels) {
  qhost::tMediaReader reader;
  if (!reader.Open(path, error)) return false;
  const auto c = static_cast<size_t>(reader.Channels());
  std::vector<float> block(c * kBlock);
  *s = tStereo();
  for (int64_t got; (got = reader.Read(block.data(), kBlock)) > 0;)
    for (size_t i = 0; i < static_cast<size_t>(got); ++i) {
      s->left.push_back(block[i * c]);
      // Samples are interleaved: with six channels, frame 2 takes its pair from 12 and 13; a mono
      // file repeats its one sample.
      s->right.push_back(block[i * c + (c > 1 ? 1 : 0)]);
    }
  // The loop also ends when reading fails, so the reason is checked afterwards; by then *s may
  // hold a partial signal.
  if (!reader.Failure().empty()) {
    *error = reader.Failure();
    return false;
  }
  *rate = reader.Info().sampleRate;
  if (channels) *channels = static_cast<int>(c);
  return true;
}

bool RenderStereo(const qhost::tPluginLibrary& library, const std::string& in, const std::string& out,
                  const std::vector<qhost::tParameterSetting>& settings, std::string* error, int* latency) {
  qhost::tJobOptions options;
  options.settings = settings;
  options.floatSamples = true;
  options.replace = true;
  options.tags = false;
  qhost::tJobReport report;
  if (!qhost::RunJob(library, {in, {{out, {}}}}, options, &report, error)) return false;
  if (latency) *latency = report.latency;
  return true;
}

}  // namespace demo
