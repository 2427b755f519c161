// The offline render loop: feeds a stream through a started plug-in instance in
// fixed blocks and writes the result aligned with the input.
//
// Contract:
// - Every processReplacing call gets exactly `blockSize` frames; the last input block
//   is padded with zeros, and zeros are fed past the end until the tail is out.
// - Latency: the instance's initialDelay (read when the loop starts) is dropped from
//   the head, so output frame n answers input frame n, and exactly `frames` frames are
//   written.
// - Channels: a mono source feeds every input; otherwise the source must have as many
//   channels as the plug-in has inputs. The sink takes the plug-in's outputs.
// - Memory: a few blocks, allocated before the first block; the stream is never held whole.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "renderer/lib/frame_stream.h"
#include "renderer/lib/hosted_effect.h"

namespace qhost {

constexpr int kMaxBlockSize = 65536;
constexpr int kMaxChannels = 64;

// Output frames written so far, and the total.
using tProgressFn = std::function<void(int64_t done, int64_t total)>;

// Checks that the instance's inputs and outputs fit a source of `sourceChannels`.
bool CheckChannels(const tHostedEffect& effect, int sourceChannels, std::string* error);

// One instance and where its output goes.
struct tRenderTarget {
  tHostedEffect* effect;
  tFrameSink* sink;
};

// Renders `frames` frames of the source through every instance, all fed from one read
// of it (both stems of a song, say), each aligned with it on its own. `frames` < 0
// renders to the end of the source, as many frames as it gave; `progressTotal` is then
// what progress reports as the total (an estimate; 0 when unknown).
bool RenderStreams(const std::vector<tRenderTarget>& targets, tFrameSource& source, int64_t frames, int blockSize,
                   int64_t progressTotal, const tProgressFn& progress, std::string* error);

}  // namespace qhost
