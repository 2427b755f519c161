/*
 * Streams a source through a hosted effect into a sink, block by block, with the effect's latency
 * removed. Each pass reads interleaved frames, splits them into per-channel buffers, processes one
 * full block and interleaves the part worth keeping. After the source ends, silence is fed until
 * the requested number of frames has been written, so the tail held back by the latency comes out.
 */
#include "tools/hostlib/render_loop.h"

#include <algorithm>
#include <vector>

namespace qhost {

bool CheckChannels(const tHostedEffect& effect, int sourceChannels, std::string* error) {
  const int inputs = effect.NumInputs();
  const int outputs = effect.NumOutputs();
  if (inputs < 1 || inputs > kMaxChannels || outputs < 1 || outputs > kMaxChannels) {
    *error = "unsupported plug-in: " + std::to_string(inputs) + " inputs, " + std::to_string(outputs) + " outputs";
    return false;
  }
  if (sourceChannels != 1 && sourceChannels != inputs) {
    *error = "the input has " + std::to_string(sourceChannels) + " channels; the plug-in takes " +
             std::to_string(inputs) + " (a mono file feeds every input)";
    return false;
  }
  return true;
}

bool RenderStream(tHostedEffect& effect, tFrameSource& source, int64_t frames, tFrameSink& sink, int blockSize,
                  const tProgressFn& progress, std::string* error) {
  if (blockSize < 1 || blockSize > kMaxBlockSize) {
    *error = "block size out of range";
    return false;
  }
  if (!CheckChannels(effect, source.Channels(), error)) return false;
  const size_t block = static_cast<size_t>(blockSize);
  const size_t sourceChannels = static_cast<size_t>(source.Channels());
  const size_t inputs = static_cast<size_t>(effect.NumInputs());
  const size_t outputs = static_cast<size_t>(effect.NumOutputs());
  if (static_cast<size_t>(sink.Channels()) != outputs) {
    *error = "the output needs " + std::to_string(outputs) + " channels";
    return false;
  }

  std::vector<float> interleavedIn(block * sourceChannels);
  std::vector<float> interleavedOut(block * outputs);
  std::vector<std::vector<float>> in(inputs, std::vector<float>(block));
  std::vector<std::vector<float>> out(outputs, std::vector<float>(block));
  std::vector<float*> inPtrs, outPtrs;
  for (auto& c : in) inPtrs.push_back(c.data());
  for (auto& c : out) outPtrs.push_back(c.data());

  // Output frames still to be dropped. With a delay of 700, blocks of 512 and 1000 frames wanted,
  // the first block is dropped whole, the second loses 188 and writes 324, and the next two write
  // 512 and 164.
  int64_t skip = std::max(0, effect.InitialDelay());
  int64_t fed = 0;
  int64_t written = 0;
  bool ended = false;
  while (written < frames) {
    int64_t got = 0;
    if (!ended) {
      // Reads no more than the frames asked for, even if the source is longer; when want reaches 0
      // the source counts as ended.
      const int64_t want = std::min<int64_t>(blockSize, frames - fed);
      got = want > 0 ? std::max<int64_t>(0, source.Read(interleavedIn.data(), want)) : 0;
      if (got < want || want == 0) ended = true;
      fed += got;
    }
    const size_t n = static_cast<size_t>(got);
    for (size_t ch = 0; ch < inputs; ++ch) {
      const size_t from = sourceChannels == 1 ? 0 : ch;
      float* dst = in[ch].data();
      for (size_t i = 0; i < n; ++i) dst[i] = interleavedIn[i * sourceChannels + from];
      // Clears what a short or empty read left from the previous block, since the effect is given
      // a full block each time.
      std::fill(dst + n, dst + block, 0.0f);
    }
    for (auto& c : out) std::fill(c.begin(), c.end(), 0.0f);
    effect.ProcessReplacing(inPtrs.data(), outPtrs.data(), blockSize);

    const int64_t start = std::min<int64_t>(skip, blockSize);
    skip -= start;
    // Can be 0 while the latency is being dropped; then nothing is written and progress is not
    // reported.
    const int64_t count = std::min<int64_t>(blockSize - start, frames - written);
    if (count > 0) {
      for (int64_t i = 0; i < count; ++i)
        for (size_t ch = 0; ch < outputs; ++ch)
          interleavedOut[static_cast<size_t>(i) * outputs + ch] = out[ch][static_cast<size_t>(start + i)];
      if (!sink.Write(interleavedOut.data(), count, error)) return false;
      written += count;
      if (progress) progress(written, frames);
    }
  }
  return true;
}

}  // namespace qhost
