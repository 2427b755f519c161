// Fuzz: seeded random sequences of host calls against fresh instances. Memory faults
// show up as crashes or as sanitizer reports in the sanitizer builds; the rig checks
// guard words and, while every value sent was a sane one, the output itself. A failing
// sequence is named by its seed, so `--seed` reproduces it.
#include <cmath>
#include <cstring>
#include <limits>

#include "hosts/vst2-validate/groups.h"
#include "hosts/vst2-validate/host.h"

namespace vv {

namespace {

// Sends seeded random sequences of host calls to the plug-in, a fresh instance for each sequence.
// Fuzz loads the plug-in once and hands consecutive seeds to Sequence, which draws each call and
// its arguments from one generator, announces it through Stage before making it, and lets the
// audio rig collect output faults until the end. This constant is the block size announced at the
// start, the capacity of the rig and the upper limit for each block drawn.
constexpr int kMaxBlock = 8192;

// 0, 1 and 0.5 are ordinary values that leave a sequence sane; the other six lie outside 0..1 or
// are not numbers.
float OddValue(tRandom& r) {
  static const float kOdd[] = {0.0f,
                               1.0f,
                               -1.0f,
                               2.0f,
                               1e30f,
                               -1e-40f,
                               0.5f,
                               std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::infinity()};
  return kOdd[r.Int(0, static_cast<int>(std::size(kOdd)) - 1)];
}

// All choices come from r, so the same seed replays the same calls as long as the parameter and
// program counts stay the same. Adding, removing or reordering a draw changes what existing seeds
// produce.
void Sequence(tCase& c, tPlugin& plugin, uint64_t seed, int ops) {
  const tPluginInfo& info = Validator().Info();
  tRandom r(seed);
  auto fx = plugin.NewInstance(c);
  if (!fx) return;
  fx->Start(44100.0f, kMaxBlock);
  tAudioRig rig(info.numInputs, info.numOutputs, kMaxBlock);
  // sane never returns to true within a sequence: a bad value may stay in the plug-in's state, so
  // a later good one does not make the output checkable again.
  bool resumed = true, sane = true;
  char text[64 + 32];
  for (int k = 0; k < ops && !c.Failed(); ++k) {
    const int what = r.Int(0, 99);
    // Reaches two past either end: with 10 parameters the index runs from -2 to 11, where 0 to 9
    // are valid.
    const int index = r.Int(-2, info.numParams + 1);
    // The limits on what act as percentages: 30 set a parameter, 5 read one, 10 ask for a text,
    // and the 39 values from 61 to 99 process audio.
    if (what < 30) {
      const bool odd = r.Chance(0.1);
      const float v = odd ? OddValue(r) : r.Unit();
      Stage("seed %llu, op %d: setParameter(%d, %g)", (unsigned long long)seed, k, index, static_cast<double>(v));
      fx->SetParameter(index, v);
      // Written as a negated range test because NaN fails both comparisons and so counts as not
      // sane.
      if (odd && !(v >= 0.0f && v <= 1.0f)) sane = false;
    } else if (what < 35) {
      Stage("seed %llu, op %d: getParameter(%d)", (unsigned long long)seed, k, index);
      fx->GetParameter(index);
    } else if (what < 45) {
      // One draw in three picks the display; the rest is halved, so each of the three texts gets
      // about a third.
      const int32_t op = r.Int(0, 2) == 0 ? vst2::effGetParamDisplay
                         : r.Chance(0.5)  ? vst2::effGetParamName
                                          : vst2::effGetParamLabel;
      Stage("seed %llu, op %d: text %d of parameter %d", (unsigned long long)seed, k, op, index);
      std::memset(text, 0, 64);
      std::memset(text + 64, 0x5A, 32);
      fx->Dispatch(op, index, 0, text);
      for (int i = 64; i < 96; ++i)
        if (text[i] != 0x5A) {
          ++RunFigures().canaryOverruns;
          c.Fail("seed %llu, op %d: text %d of parameter %d overran 64 bytes", (unsigned long long)seed, k, op, index);
          break;
        }
    } else if (what < 48) {
      char name[48];
      // At most 40 printable characters plus the zero, which fits the 48-byte array.
      const int len = r.Int(0, 40);
      for (int i = 0; i < len; ++i) name[i] = static_cast<char>(r.Int(32, 126));
      name[len] = 0;
      Stage("seed %llu, op %d: program name of %d characters", (unsigned long long)seed, k, len);
      fx->Dispatch(vst2::effSetProgramName, 0, 0, name);
      std::memset(text, 0, 64);
      std::memset(text + 64, 0x5A, 32);
      fx->Dispatch(vst2::effGetProgramName, 0, 0, text);
      if (text[64] != 0x5A) c.Fail("seed %llu, op %d: program name overran 64 bytes", (unsigned long long)seed, k);
    } else if (what < 51) {
      static const float kRates[] = {44100.0f, 48000.0f, 96000.0f, 192000.0f, 22050.0f, 8000.0f, 384000.0f};
      const float rate = kRates[r.Int(0, 6)];
      Stage("seed %llu, op %d: sample rate %g", (unsigned long long)seed, k, static_cast<double>(rate));
      fx->Dispatch(vst2::effSetSampleRate, 0, 0, nullptr, rate);
    } else if (what < 53) {
      Stage("seed %llu, op %d: block size", (unsigned long long)seed, k);
      fx->Dispatch(vst2::effSetBlockSize, 0, r.Int(1, kMaxBlock));
    } else if (what < 57) {
      resumed = r.Chance(0.5);
      Stage("seed %llu, op %d: %s", (unsigned long long)seed, k, resumed ? "resume" : "suspend");
      fx->Dispatch(vst2::effMainsChanged, 0, resumed ? 1 : 0);
    } else if (what < 59) {
      Stage("seed %llu, op %d: program", (unsigned long long)seed, k);
      // With no programs the upper limit would be -1; max keeps the range at 0..0.
      fx->Dispatch(vst2::effSetProgram, 0, r.Int(0, std::max(0, info.numPrograms - 1)));
    } else if (what < 61) {
      Stage("seed %llu, op %d: editor rectangle", (unsigned long long)seed, k);
      vst2::ERect* rect = nullptr;
      fx->Dispatch(vst2::effEditGetRect, 0, 0, &rect);
    } else {
      // About one block in twenty is empty. The others are split evenly between up to 1024 frames
      // and up to the full 8192, so short blocks come up often.
      const int frames = r.Chance(0.05) ? 0 : r.Chance(0.5) ? r.Int(1, 1024) : r.Int(1, kMaxBlock);
      const int m = r.Int(0, 9);
      // Six in ten blocks are replacing and three in place; the tenth accumulates only if the
      // plug-in has that entry point, and otherwise falls back to replacing.
      const eMode mode = m < 6             ? eMode::kReplacing
                         : m < 9           ? eMode::kReplacingInPlace
                         : info.hasProcess ? eMode::kAccumulating
                                           : eMode::kReplacing;
      Stage("seed %llu, op %d: %s block of %d%s", (unsigned long long)seed, k, ModeName(mode), frames,
            resumed ? "" : " while suspended");
      const uint64_t lostBefore = rig.lostSamples;
      rig.Block(*fx, tSignal::Noise(seed), frames, mode, sane && resumed);
      if (!resumed) rig.lostSamples = lostBefore;  // a suspended plug-in owes no output
    }
  }
  rig.Report(c, "seed " + std::to_string(seed));
}

void Fuzz(tCase& c) {
  const int sequences = Validator().Scaled(40, 4);
  const int ops = Validator().Scaled(500, 100);
  tPlugin plugin;
  if (!plugin.Load(c)) return;
  const uint64_t base = Validator().Options().seed;
  // Sequence s uses base + s: from base 1000 the fourth runs on seed 1003, and starting with
  // --seed 1003 makes it the first. The loop ends at the first failing sequence.
  for (int s = 0; s < sequences && !c.Failed(); ++s) Sequence(c, plugin, base + static_cast<uint64_t>(s), ops);
  c.Note("%d sequences of %d calls from seed %llu", sequences, ops, (unsigned long long)base);
}

}  // namespace

void RunFuzzGroup(tValidator& v) { v.Run("fuzz", "seeded random call sequences", 600, Fuzz); }

}  // namespace vv
