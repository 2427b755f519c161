// Audio: sample rates and block sizes, buffer layouts, hard signals, silence, and blocks
// that arrive from changing threads. Every block is checked by the rig: guard words,
// output samples left unwritten, an input changed out of place, and NaN, infinity or
// subnormal output for finite input.
#include <cmath>
#include <cstring>
#include <thread>

#include "hosts/vst2-validate/groups.h"
#include "hosts/vst2-validate/host.h"

namespace vv {

namespace {

// Given both to the instances at start and to the rigs as their capacity, so it must not be less
// than the largest entry of kSizes.
constexpr int kMaxBlock = 8192;
// Besides round sizes there are odd ones and direct neighbours of a power of two, such as 4095,
// 4096 and 4097, which exercise code that splits blocks internally.
const int kSizes[] = {1, 2, 3, 5, 16, 31, 64, 100, 128, 256, 500, 512, 1000, 1024, 2048, 4095, 4096, 4097, 8191, 8192};

// One instance and one rig go through all sizes without a restart, so each change of block size
// happens in the middle of a running stream. A failed report at a fixed size ends the case before
// the random sizes.
void RatesAndSizes(tCase& c, float rate) {
  const tPluginInfo& info = Validator().Info();
  tPlugin plugin;
  auto fx = plugin.Started(c, rate, kMaxBlock);
  if (!fx) return;
  tAudioRig rig(info.numInputs, info.numOutputs, kMaxBlock);
  const int perSize = Validator().Scaled(16384, 2048);
  const tSignal noise = tSignal::Noise(21);
  for (int size : kSizes) {
    Stage("%.0f Hz, blocks of %d", static_cast<double>(rate), size);
    // Gives each size about the same number of samples, but at least two blocks. With perSize
    // 2048, size 64 gets 32 blocks, while 8192 would get 0 and is raised to 2.
    const int blocks = std::max(2, perSize / size);
    for (int b = 0; b < blocks; ++b) rig.Block(*fx, noise, size, eMode::kReplacing);
    if (!rig.Report(c, std::to_string(static_cast<int>(rate)) + " Hz, blocks of " + std::to_string(size))) return;
  }
  // Mixing the rate into the seed gives each rate its own sequence of sizes, which the same seed
  // repeats.
  tRandom random(Validator().Options().seed ^ static_cast<uint64_t>(rate));
  const int randomBlocks = Validator().Scaled(300, 30);
  for (int b = 0; b < randomBlocks; ++b) {
    const int size = random.Chance(0.1) ? 0 : random.Int(1, kMaxBlock);
    Stage("%.0f Hz, random block %d of %d samples", static_cast<double>(rate), b, size);
    rig.Block(*fx, noise, size, eMode::kReplacing);
  }
  rig.Report(c, std::to_string(static_cast<int>(rate)) + " Hz, random sizes with 0");
  c.Note("%llu blocks", static_cast<unsigned long long>(rig.blocks));
}

// Renders the same noise through two fresh instances in two modes and compares.
void CompareModes(tCase& c, eMode a, eMode b) {
  const tPluginInfo& info = Validator().Info();
  tPlugin plugin;
  auto fa = plugin.Started(c, 44100.0f, kMaxBlock);
  // The second instance is started only if the first one was, so a null fb covers both failures.
  auto fb = fa ? plugin.Started(c, 44100.0f, kMaxBlock) : nullptr;
  if (!fb) return;
  tAudioRig ra(info.numInputs, info.numOutputs, kMaxBlock), rb(info.numInputs, info.numOutputs, kMaxBlock);
  ra.Record(true);
  rb.Record(true);
  const float base = 0.25f;
  rb.SetAccumulateBase(base);
  tRandom random(Validator().Options().seed);
  const int blocks = Validator().Scaled(200, 30);
  const tSignal noise = tSignal::Noise(33);
  for (int i = 0; i < blocks; ++i) {
    // Drawn once per pass and used for both instances; separate draws would put the two recordings
    // out of step.
    const int size = random.Int(0, 2048);
    Stage("block %d of %d samples", i, size);
    ra.Block(*fa, noise, size, a);
    rb.Block(*fb, noise, size, b);
  }
  ra.Report(c, ModeName(a));
  rb.Report(c, ModeName(b));
  for (int ch = 0; ch < info.numOutputs; ++ch) {
    const auto& x = ra.Recorded(ch);
    const auto& y = rb.Recorded(ch);
    if (b == eMode::kAccumulating) {
      size_t bad = 0, first = 0;
      for (size_t i = 0; i < x.size() && i < y.size(); ++i) {
        const float want = base + x[i];
        // With base 0.25 and a replaced output of 0.5 the accumulated sample should be 0.75, give
        // or take 1.75e-6 for rounding. The negated <= also counts a NaN as bad, which a plain >
        // would let through.
        if (!(std::fabs(y[i] - want) <= 1e-6f * (1.0f + std::fabs(want))) && bad++ == 0) first = i;
      }
      if (bad)
        c.Fail("channel %d: %zu accumulated samples are not output + previous content (first at %zu: %g, want %g)", ch,
               bad, first, static_cast<double>(y[first]), static_cast<double>(base + x[first]));
    } else {
      // No tolerance here: both modes replace the output, so no addition brings in rounding.
      size_t at = 0;
      if (!SameBits(x, y, &at))
        c.Fail("channel %d: %s and %s differ from sample %zu on", ch, ModeName(a), ModeName(b), at);
    }
  }
  c.Note("%d blocks of 0..2048", blocks);
}

// Noise first fills whatever delays and filters the plug-in has, then silence has to drain them.
// Only the last second is examined, which leaves a tail time to die away.
void SilenceEndsInZeros(tCase& c) {
  const tPluginInfo& info = Validator().Info();
  tPlugin plugin;
  const float rate = 44100.0f;
  auto fx = plugin.Started(c, rate, 512);
  if (!fx) return;
  tAudioRig rig(info.numInputs, info.numOutputs, 512);
  Stage("2 s of noise");
  for (int i = 0; i < static_cast<int>(2 * rate) / 512; ++i) rig.Block(*fx, tSignal::Noise(8), 512, eMode::kReplacing);
  const int seconds = Validator().Scaled(20, 4);
  // Whole blocks only: 20 s give 882000 / 512 = 1722 blocks and the last second 86, so checking
  // starts at block 1636.
  const int blocks = static_cast<int>(seconds * rate) / 512;
  const int tailBlocks = static_cast<int>(rate) / 512;  // the last second
  uint64_t nonZero = 0;
  float largest = 0.0f;
  Stage("%d s of silence", seconds);
  for (int i = 0; i < blocks; ++i) {
    rig.Block(*fx, tSignal::Silence(), 512, eMode::kReplacing);
    if (i < blocks - tailBlocks) continue;
    for (int ch = 0; ch < info.numOutputs; ++ch)
      for (int k = 0; k < 512; ++k) {
        const float v = rig.LastOutput(ch)[k];
        // The comparison is exact, so even a tiny remainder counts. A NaN counts as non-zero too
        // but leaves largest as it was, because std::max keeps its first argument then.
        if (v != 0.0f) ++nonZero, largest = std::max(largest, std::fabs(v));
      }
  }
  rig.Report(c, "silence");
  c.Check(nonZero == 0, "after %d s of silence the last second still holds %llu non-zero samples (largest %g)", seconds,
          static_cast<unsigned long long>(nonZero), static_cast<double>(largest));
  c.Note("%d s", seconds);
}

// Every signal gets a new instance and a new rig, so the state one signal leaves behind cannot
// influence the next; only the library is shared.
void HardSignals(tCase& c) {
  const tPluginInfo& info = Validator().Info();
  tPlugin plugin;
  if (!plugin.Load(c)) return;
  const int blocks = Validator().Scaled(400, 60);  // ~4.6 s of 512 at 44.1 kHz
  for (auto kind : {tSignal::eKind::kFullScale, tSignal::eKind::kDc, tSignal::eKind::kNyquist, tSignal::eKind::kTiny}) {
    auto fx = plugin.NewInstance(c);
    if (!fx) return;
    fx->Start(44100.0f, 512);
    tAudioRig rig(info.numInputs, info.numOutputs, 512);
    Stage("%s", SignalName(kind));
    for (int i = 0; i < blocks; ++i) rig.Block(*fx, tSignal::Of(kind), 512, eMode::kReplacing);
    rig.Report(c, SignalName(kind));
  }
  c.Note("%d blocks of each", blocks);
}

// Each kind runs in four stages on its own instance: noise to get it going, two blocks of the
// burst, a recovery period, and then finite input whose output is what the case judges.
void Bursts(tCase& c) {
  const tPluginInfo& info = Validator().Info();
  tPlugin plugin;
  if (!plugin.Load(c)) return;
  // One second at 44.1 kHz, or more when the latency is long: an initialDelay of 10000 gives 3 *
  // 10000 + 16384 = 46384 samples.
  const int recovery = std::max(44100, 3 * info.initialDelay + 16384);
  const int after = Validator().Scaled(88200, 22050);
  for (auto kind : {tSignal::eKind::kNaN, tSignal::eKind::kInf}) {
    auto fx = plugin.NewInstance(c);
    if (!fx) return;
    fx->Start(44100.0f, 512);
    tAudioRig rig(info.numInputs, info.numOutputs, 512);
    Stage("noise before a %s burst", SignalName(kind));
    for (int i = 0; i < 40; ++i) rig.Block(*fx, tSignal::Noise(4), 512, eMode::kReplacing);
    Stage("%s burst", SignalName(kind));
    // The burst and recovery blocks pass false, while the blocks before and after them use the
    // default, because bad values may still be on their way out during these two stages.
    for (int i = 0; i < 2; ++i) rig.Block(*fx, tSignal::Of(kind), 512, eMode::kReplacing, false);
    Stage("recovery after a %s burst", SignalName(kind));
    // Counts in whole blocks and so rounds up: 44100 samples take 87 blocks, or 44544 samples.
    for (int n = 0; n < recovery; n += 512) rig.Block(*fx, tSignal::Noise(4), 512, eMode::kReplacing, false);
    Stage("finite input after a %s burst", SignalName(kind));
    for (int n = 0; n < after; n += 512) rig.Block(*fx, tSignal::Noise(4), 512, eMode::kReplacing);
    rig.Report(
        c, std::string("finite input ") + std::to_string(recovery) + " samples after a " + SignalName(kind) + " burst");
  }
  c.Note("recovery allowed: %d samples", recovery);
}

// Feeds the same noise to two instances, one called from this thread and the other from a new
// thread for every block. State that a plug-in ties to a thread, such as thread-local data or
// floating-point modes, would show as a difference between the recordings.
void ChangingThreads(tCase& c) {
  const tPluginInfo& info = Validator().Info();
  tPlugin plugin;
  auto fa = plugin.Started(c, 44100.0f, 512);
  auto fb = fa ? plugin.Started(c, 44100.0f, 512) : nullptr;
  if (!fb) return;
  tAudioRig ra(info.numInputs, info.numOutputs, 512), rb(info.numInputs, info.numOutputs, 512);
  ra.Record(true);
  rb.Record(true);
  const int blocks = Validator().Scaled(200, 30);
  for (int i = 0; i < blocks; ++i) {
    Stage("block %d", i);
    ra.Block(*fa, tSignal::Noise(9), 512, eMode::kReplacing);
    std::thread t([&] { rb.Block(*fb, tSignal::Noise(9), 512, eMode::kReplacing); });
    // Joining within the pass keeps the calls to fb in order and never overlapping, and keeps the
    // locals captured by reference alive while the thread uses them.
    t.join();
  }
  ra.Report(c, "one thread");
  rb.Report(c, "changing threads");
  for (int ch = 0; ch < info.numOutputs; ++ch) {
    size_t at = 0;
    if (!SameBits(ra.Recorded(ch), rb.Recorded(ch), &at))
      c.Fail("channel %d differs from the one-thread run at sample %zu", ch, at);
  }
  c.Note("%d blocks, each on a new thread", blocks);
}

}  // namespace

// Runs the audio cases in a fixed order, the sample rates first. The rate is captured by value, so
// a case does not depend on the loop variable.
void RunAudioGroup(tValidator& v) {
  for (float rate : {44100.0f, 48000.0f, 88200.0f, 96000.0f, 192000.0f})
    v.Run("audio", std::to_string(static_cast<int>(rate)) + " Hz, blocks of 1..8192 and random sizes with 0", 240,
          [rate](tCase& c) { RatesAndSizes(c, rate); });
  v.Run("audio", "in place matches out of place", 60,
        [](tCase& c) { CompareModes(c, eMode::kReplacing, eMode::kReplacingInPlace); });
  // Without an accumulating entry the case is reported as skipped under the same name, so it does
  // not silently vanish from the results.
  if (v.Info().hasProcess)
    v.Run("audio", "accumulating adds to what the output held", 60,
          [](tCase& c) { CompareModes(c, eMode::kReplacing, eMode::kAccumulating); });
  else
    v.Skipped("audio", "accumulating adds to what the output held", "no accumulating entry");
  v.Run("audio", "silence ends in exact zeros", 120, SilenceEndsInZeros);
  v.Run("audio", "full scale, DC, Nyquist, 1e-40: no NaN, Inf or subnormal", 120, HardSignals);
  v.Run("audio", "NaN and Inf bursts: finite output again for finite input", 120, Bursts);
  v.Run("audio", "blocks from changing threads match one thread", 60, ChangingThreads);
}

}  // namespace vv
