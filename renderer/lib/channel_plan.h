// How an input's channels reach a stereo render.
//
// Contract:
// - 1 or 2 channels go on as they are (a mono file feeds both of the plug-in's inputs,
//   and is all centre).
// - More channels with a front centre (3.0, 5.1, 7.1, ...): that channel IS the centre.
//   Isolate writes it in both output channels; Remove writes the other channels
//   downmixed to stereo. Gain applies to both; nothing is separated, in either quality.
// - More channels without one (quad, ...): downmixed to stereo, then rendered as stereo.
// - The downmix uses ITU-R BS.775's coefficients: left = FL + 0.707 (C + each left
//   surround/back/side channel), right the same on the right; channels on the middle
//   line (C, back centre, top centre) go to both at 0.707; LFE is left out. It is not
//   normalised: the front channels keep their level (a stereo file and its 5.1 mix
//   come out alike); where the sum passes full scale, the float path keeps it and PCM
//   outputs clip, as any downmix without headroom would.
#pragma once

#include <string>
#include <vector>

#include "renderer/lib/frame_stream.h"
#include "renderer/lib/render_loop.h"
#include "renderer/lib/separated_render.h"

namespace qhost {

enum class tChannelRoute { AsIs, Downmix, CentreChannel };

struct tChannelPlan {
  tChannelRoute route = tChannelRoute::AsIs;
  int channels = 0;                // of the input
  int centre = -1;                 // the front centre's index (CentreChannel)
  bool lfe = false;                // an LFE channel was left out
  std::vector<float> left, right;  // downmix weights of each input channel (the centre's 0 for CentreChannel)
};

// The plan for channels named as FFmpeg names them ("FL", "FR", "FC", "LFE", "SL", ...).
tChannelPlan PlanChannels(const std::vector<std::string>& names);

// One sentence about what the plan does with a file laid out as `layout` (empty for
// stereo): a mono file is all centre (said where an instrumental is written), a surround
// file's centre channel is its centre.
std::string ChannelNote(const tChannelPlan& plan, const std::string& layout, bool instrumental);

// The source downmixed to 2 channels by the plan's weights.
class tDownmixSource final : public tFrameSource {
 public:
  tDownmixSource(tFrameSource& source, const tChannelPlan& plan) : source_(source), plan_(plan) {}
  int Channels() const override { return 2; }
  int64_t Read(float* interleaved, int64_t frames) override;

 private:
  tFrameSource& source_;
  const tChannelPlan& plan_;
  std::vector<float> block_;
};

// Renders a CentreChannel plan: each output (2 channels) gets the centre channel (Isolate)
// or the rest downmixed (Remove), times its Gain, sample for sample with the source.
bool RenderCentreChannel(tFrameSource& source, const tChannelPlan& plan, int sampleRate,
                         const std::vector<tSeparatedOutput>& outputs, int64_t progressTotal,
                         const tProgressFn& progress, std::string* error);

}  // namespace qhost
