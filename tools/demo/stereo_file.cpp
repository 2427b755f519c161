/*
 * Saves an in-memory stereo signal by pulling interleaved blocks from a planar source into a sound
 * file writer.
 */
#include "tools/demo/stereo_file.h"

#include <cstdint>
#include <vector>

#include "tools/hostlib/render_file.h"
#include "tools/hostlib/sound_file.h"

namespace demo {

bool WriteStereo(const std::string& path, const tStereo& s, int rate, std::string* error) {
  std::vector<std::vector<float>> planar{s.left, s.right};
  qhost::tMemorySource source(&planar);
  qhost::tSoundFileWriter writer;
  if (!writer.OpenPath(path, {qhost::kFormatWavFloat, 2, rate, 0}, error)) return false;
  // Room for 4096 frames of two samples; Read() and Write() count frames, not floats.
  std::vector<float> block(2 * 4096);
  for (int64_t n; (n = source.Read(block.data(), 4096)) > 0;)
    if (!writer.Write(block.data(), n, error)) return false;
  return writer.Close(error);
}

}  // namespace demo
