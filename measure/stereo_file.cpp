#include "measure/stereo_file.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "renderer/lib/render_file.h"
#include "renderer/lib/sound_file.h"

namespace demo {

bool WriteStereo(const std::string& path, const tStereo& s, int rate, std::string* error) {
  std::vector<std::vector<float>> planar{s.left, s.right};
  qhost::tMemorySource source(&planar);
  qhost::tSoundFileWriter writer;
  if (!writer.OpenPath(path, {qhost::kFormatWavFloat, 2, rate, 0}, error)) return false;
  std::vector<float> block(2 * 4096);
  for (int64_t n; (n = source.Read(block.data(), 4096)) > 0;)
    if (!writer.Write(block.data(), n, error)) return false;
  return writer.Close(error);
}

bool ReadStereo(const std::string& path, tStereo* s, int* rate, std::string* error, int* channels) {
  qhost::tSoundFileReader reader;
  if (!reader.Open(path, error)) return false;
  const auto c = static_cast<size_t>(reader.Channels());
  const auto frames = static_cast<size_t>(reader.Format().frames);
  std::vector<float> interleaved(c * frames);
  const auto got = static_cast<size_t>(std::max<int64_t>(0, reader.Read(interleaved.data(), int64_t(frames))));
  *s = tStereo(got);
  for (size_t i = 0; i < got; ++i) {
    s->left[i] = interleaved[i * c];
    s->right[i] = interleaved[i * c + (c > 1 ? 1 : 0)];
  }
  *rate = reader.Format().sampleRate;
  if (channels) *channels = static_cast<int>(c);
  return true;
}

}  // namespace demo
