/*
 * Drives one or more plug-in instances in lockstep over a single source. RenderStreams runs
 * CheckChannels on each target, then gives each instance a lane of planar buffers. Each pass of
 * its main loop reads at most one block, copies it into every lane, processes it, drops what is
 * left of the latency and writes the rest interleaved. Frames fed and frames written are counted
 * apart, because output lags input by the latency.
 */
#include "renderer/lib/render_loop.h"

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

bool RenderStreams(const std::vector<tRenderTarget>& targets, tFrameSource& source, int64_t frames, int blockSize,
                   int64_t progressTotal, const tProgressFn& progress, std::string* error) {
  if (blockSize < 1 || blockSize > kMaxBlockSize) {
    *error = "block size out of range";
    return false;
  }
  const size_t block = static_cast<size_t>(blockSize);
  const size_t sourceChannels = static_cast<size_t>(source.Channels());
  // Per instance: its channel buffers, and the head it still has to drop.
  struct tLane {
    tHostedEffect* effect;
    tFrameSink* sink;
    std::vector<std::vector<float>> in, out;
    std::vector<float*> inPtrs, outPtrs;
    int64_t skip = 0;
  };
  std::vector<tLane> lanes;
  for (const tRenderTarget& t : targets) {
    if (!CheckChannels(*t.effect, source.Channels(), error)) return false;
    const size_t outputs = static_cast<size_t>(t.effect->NumOutputs());
    if (static_cast<size_t>(t.sink->Channels()) != outputs) {
      *error = "the output needs " + std::to_string(outputs) + " channels";
      return false;
    }
    tLane lane{t.effect, t.sink, {}, {}, {}, {}, std::max(0, t.effect->InitialDelay())};
    lane.in.assign(static_cast<size_t>(t.effect->NumInputs()), std::vector<float>(block));
    lane.out.assign(outputs, std::vector<float>(block));
    lanes.push_back(std::move(lane));
  }
  size_t widest = 0;
  for (auto& lane : lanes) {
    // One `count` and one `written` serve all lanes, so each lane has to drop the same number of
    // frames in the same pass.
    if (lane.skip != lanes.front().skip) {
      *error = "the instances report different latencies";
      return false;
    }
    widest = std::max(widest, lane.out.size());
    for (auto& c : lane.in) lane.inPtrs.push_back(c.data());
    for (auto& c : lane.out) lane.outPtrs.push_back(c.data());
  }
  std::vector<float> interleavedIn(block * sourceChannels);
  std::vector<float> interleavedOut(block * widest);

  // With no length given the target starts unlimited, and becomes the number of frames fed once
  // the source ends.
  int64_t target = frames < 0 ? INT64_MAX : frames;  // output frames to write
  int64_t fed = 0;
  int64_t written = 0;  // by every lane alike
  bool ended = false;
  while (written < target) {
    int64_t got = 0;
    if (!ended) {
      const int64_t want = std::min<int64_t>(blockSize, target - fed);
      got = want > 0 ? std::max<int64_t>(0, source.Read(interleavedIn.data(), want)) : 0;
      // A short read marks the end, as does having fed every requested frame (want is 0). With a
      // fixed `frames` the target stays put, so a shorter source is made up with the response to
      // zeros.
      if (got < want || want == 0) ended = true;
      fed += got;
      if (ended && frames < 0) target = fed;
    }
    const size_t n = static_cast<size_t>(got);
    int64_t count = 0;
    for (auto& lane : lanes) {
      for (size_t ch = 0; ch < lane.in.size(); ++ch) {
        const size_t from = sourceChannels == 1 ? 0 : ch;
        float* dst = lane.in[ch].data();
        for (size_t i = 0; i < n; ++i) dst[i] = interleavedIn[i * sourceChannels + from];
        std::fill(dst + n, dst + block, 0.0f);
      }
      // Cleared so that a channel the plug-in leaves untouched gives silence, not the previous
      // block again.
      for (auto& c : lane.out) std::fill(c.begin(), c.end(), 0.0f);
      lane.effect->ProcessReplacing(lane.inPtrs.data(), lane.outPtrs.data(), blockSize);

      // With latency 700, blocks of 512 and a source of 1000 frames, the first pass drops 512 and
      // writes none, the second drops 188 and writes 324, and the next two write 512 and 164.
      const int64_t start = std::min<int64_t>(lane.skip, blockSize);
      lane.skip -= start;
      count = std::min<int64_t>(blockSize - start, target - written);
      if (count <= 0) continue;
      const size_t outputs = lane.out.size();
      // At most a block of the widest lane, the size it was created with, so the loop never
      // reallocates it.
      interleavedOut.resize(static_cast<size_t>(count) * outputs);
      for (int64_t i = 0; i < count; ++i)
        for (size_t ch = 0; ch < outputs; ++ch)
          interleavedOut[static_cast<size_t>(i) * outputs + ch] = lane.out[ch][static_cast<size_t>(start + i)];
      if (!lane.sink->Write(interleavedOut.data(), count, error)) return false;
    }
    if (count > 0) {
      written += count;
      if (progress) progress(written, frames < 0 ? std::max(progressTotal, written) : frames);
    }
  }
  return true;
}

}  // namespace qhost
