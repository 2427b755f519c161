// Latency: with the plug-in's neutral settings an impulse must come out unchanged,
// exactly initialDelay samples later, where initialDelay is read once the rate is
// set (a plug-in may size itself for the rate and report a new delay). Neutral
// settings come from --neutral or from the built-in table; without them the case
// is skipped, not passed.
#include <cmath>

#include "hosts/vst2-validate/groups.h"
#include "hosts/vst2-validate/host.h"

namespace vv {

namespace {

// Each pair of rate and impulse position gets a fresh instance, so no state left by an earlier run
// can shift or colour the result. The start-up steps are spelled out instead of calling Start,
// which leaves no gap between effOpen and the rate for the neutral settings.
void Impulse(tCase& c, const std::vector<qhost::tParameterSetting>& neutral) {
  const tPluginInfo& info = Validator().Info();
  if (info.numInputs == 0 || info.numOutputs == 0) return c.Skip("no audio input or output");
  tPlugin plugin;
  if (!plugin.Load(c)) return;
  int delay = info.initialDelay;
  int64_t measured = -1;
  for (float rate : {44100.0f, 96000.0f}) {
    for (int64_t at : {1000, 3001}) {
      Stage("impulse at %lld, %.0f Hz", static_cast<long long>(at), static_cast<double>(rate));
      auto fx = plugin.NewInstance(c);
      if (!fx) return;
      fx->Dispatch(vst2::effOpen);
      if (!fx->Apply(neutral, c)) return;
      fx->Dispatch(vst2::effSetSampleRate, 0, 0, nullptr, rate);
      fx->Dispatch(vst2::effSetBlockSize, 0, 512);
      fx->Resume();
      delay = fx->Raw()->initialDelay;
      tAudioRig rig(info.numInputs, info.numOutputs, 512);
      rig.Record(true);
      // Runs well past the expected peak, so a late or stray sample is still recorded. With at
      // 1000 and delay 512, total is 1000 + 512 + 3 * 8192 = 26088, which the loop rounds up to 51
      // whole blocks, 26112 samples.
      const int64_t total = at + delay + 3 * std::max(8192, delay);
      while (rig.Position() < total) rig.Block(*fx, tSignal::Impulse(at), 512, eMode::kReplacing);
      rig.Report(c, "impulse");
      for (int ch = 0; ch < info.numOutputs; ++ch) {
        const auto& y = rig.Recorded(ch);
        // The strict comparison keeps the earliest of equal peaks. A silent channel leaves peak at
        // 0, so its lag is -at, for example -1000, and the case fails on the delay rather than on
        // the level.
        size_t peak = 0;
        for (size_t i = 1; i < y.size(); ++i)
          if (std::fabs(y[i]) > std::fabs(y[peak])) peak = i;
        const int64_t lag = static_cast<int64_t>(peak) - at;
        // Keeps the first lag that is not negative; a negative one is replaced by the next
        // channel's.
        if (measured < 0) measured = lag;
        float rest = 0.0f;
        for (size_t i = 0; i < y.size(); ++i)
          if (i != peak) rest = std::max(rest, std::fabs(y[i]));
        if (lag != delay) {
          c.Fail("%.0f Hz, impulse at %lld, channel %d: came out %lld samples later, initialDelay says %d",
                 static_cast<double>(rate), static_cast<long long>(at), ch, static_cast<long long>(lag), delay);
        } else if (std::fabs(y[peak] - 1.0f) > 1e-3f || rest > 1e-3f) {
          c.Fail("%.0f Hz, channel %d: impulse came out as %g with %g elsewhere (neutral settings not neutral?)",
                 static_cast<double>(rate), ch, static_cast<double>(y[peak]), static_cast<double>(rest));
        }
      }
      // All channels are checked first, then the first failing pair ends the case, with the figure
      // recorded on this way out too.
      if (c.Failed()) {
        RunFigures().measuredLatency = measured;
        return;
      }
    }
  }
  RunFigures().measuredLatency = measured;
  c.Note("initialDelay %d at 44100 Hz and %d at 96000 Hz, as measured", info.initialDelay, delay);
}

}  // namespace

void RunLatencyGroup(tValidator& v) {
  std::vector<qhost::tParameterSetting> neutral = v.Options().neutral;
  std::string source = "--neutral";
  // The flag is tested and not the vector, so an empty list given by the user still wins over the
  // table.
  if (!v.Options().neutralGiven) {
    neutral = v.Expect().neutral;
    source = "built-in settings for " + v.Expect().known;
    if (!v.Expect().neutralKnown) {
      v.Skipped("latency", "impulse comes out initialDelay samples later",
                "no neutral settings known for this plug-in (give --neutral NAME=VALUE,...)");
      return;
    }
  }
  v.Run("latency", "impulse comes out initialDelay samples later (" + source + ")", 120,
        [neutral](tCase& c) { Impulse(c, neutral); });
}

}  // namespace vv
