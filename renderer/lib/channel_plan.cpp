/*
 * Turns an input's channel names into a plan and carries that plan out. Above two channels,
 * PlanChannels gives each channel a left and a right weight; tDownmixSource applies them while a
 * source is read, and RenderCentreChannel writes either the centre channel or the weighted rest to
 * each output. The weights stay empty for one or two channels, so neither of the two may be given
 * such a plan.
 */
#include "renderer/lib/channel_plan.h"

#include <algorithm>

#include "core/parameter_units.h"

namespace qhost {

namespace {

constexpr float kSide = 0.70710678f;  // -3 dB
constexpr int64_t kBlock = 4096;

}  // namespace

tChannelPlan PlanChannels(const std::vector<std::string>& names) {
  tChannelPlan plan;
  plan.channels = static_cast<int>(names.size());
  if (plan.channels <= 2) return plan;
  plan.route = tChannelRoute::Downmix;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& n = names[i];
    float l = 0, r = 0;
    if (n == "FL") {
      l = 1;
    } else if (n == "FR") {
      r = 1;
    } else if (n.rfind("LFE", 0) == 0) {
      // Both weights stay 0: the channel adds nothing to the mix but keeps its slot, as the
      // vectors are indexed by input channel.
      plan.lfe = true;
    } else if (n == "FLC" || (!n.empty() && n.back() == 'L')) {
      // FLC ends in C, so the test on the last letter would miss it; that test catches SL, BL and
      // TFL.
      l = kSide;
    } else if (n == "FRC" || (!n.empty() && n.back() == 'R')) {
      r = kSide;
    } else {
      l = r = kSide;  // centre line, or a channel without a place
    }
    if (n == "FC" && plan.centre < 0) {
      plan.centre = static_cast<int>(i);
      plan.route = tChannelRoute::CentreChannel;
    }
    plan.left.push_back(l);
    plan.right.push_back(r);
  }
  // Keeps the centre out of the instrumental: FL, FR, FC, LFE, BL, BR end with left weights 1, 0,
  // 0, 0, 0.707, 0.
  if (plan.centre >= 0) plan.left[size_t(plan.centre)] = plan.right[size_t(plan.centre)] = 0;
  return plan;
}

std::string ChannelNote(const tChannelPlan& plan, const std::string& layout, bool instrumental) {
  const std::string what = std::to_string(plan.channels) + " channels (" + layout + ")";
  const std::string lfe = plan.lfe ? " (LFE left out)" : "";
  switch (plan.route) {
    case tChannelRoute::AsIs:
      return plan.channels == 1 && instrumental ? "a mono file is all centre, so its instrumental is near silent" : "";
    case tChannelRoute::Downmix: return what + ": downmixed to stereo" + lfe;
    case tChannelRoute::CentreChannel:
      return what + ": its centre channel is the centre, and the other channels downmixed to stereo" + lfe +
             " are the instrumental";
  }
  return "";
}

int64_t tDownmixSource::Read(float* interleaved, int64_t frames) {
  const size_t channels = static_cast<size_t>(plan_.channels);
  block_.resize(static_cast<size_t>(frames) * channels);
  const int64_t got = source_.Read(block_.data(), frames);
  for (int64_t i = 0; i < got; ++i) {
    const float* in = block_.data() + static_cast<size_t>(i) * channels;
    float l = 0, r = 0;
    for (size_t c = 0; c < channels; ++c) {
      l += plan_.left[c] * in[c];
      r += plan_.right[c] * in[c];
    }
    // The sum is not limited: full scale in both FL and BL gives 1.707.
    interleaved[2 * i] = l;
    interleaved[2 * i + 1] = r;
  }
  return got;
}

bool RenderCentreChannel(tFrameSource& source, const tChannelPlan& plan, int sampleRate,
                         const std::vector<tSeparatedOutput>& outputs, int64_t progressTotal,
                         const tProgressFn& progress, std::string* error) {
  std::vector<quellar::tFrameSettings> settings;
  // Every output is checked before the source is read, so a bad setting or channel count fails
  // with nothing written.
  for (const tSeparatedOutput& out : outputs) {
    quellar::tFrameSettings s;
    if (!FrameSettingsFor(out.settings, sampleRate, &s, error)) return false;
    settings.push_back(s);
    if (out.sink->Channels() != 2) {
      *error = "the output needs 2 channels";
      return false;
    }
  }
  const size_t channels = static_cast<size_t>(plan.channels);
  std::vector<float> in(static_cast<size_t>(kBlock) * channels), out(static_cast<size_t>(2 * kBlock));
  int64_t done = 0;
  for (int64_t got; (got = source.Read(in.data(), kBlock)) > 0;) {
    // The source is read once, so each block goes to every output before the next one replaces it.
    for (size_t o = 0; o < outputs.size(); ++o) {
      const float gain = settings[o].outputGain;
      for (int64_t i = 0; i < got; ++i) {
        const float* x = in.data() + static_cast<size_t>(i) * channels;
        float l = 0, r = 0;
        if (settings[o].isolate) {
          l = r = x[plan.centre];
        } else {
          for (size_t c = 0; c < channels; ++c) {
            l += plan.left[c] * x[c];
            r += plan.right[c] * x[c];
          }
        }
        out[size_t(2 * i)] = gain * l;
        out[size_t(2 * i + 1)] = gain * r;
      }
      if (!outputs[o].sink->Write(out.data(), got, error)) return false;
    }
    done += got;
    // Where the given total is too small, it grows with the frames done, so progress does not pass
    // 100%.
    if (progress) progress(done, std::max(progressTotal, done));
    if (got < kBlock) break;
  }
  return true;
}

}  // namespace qhost
