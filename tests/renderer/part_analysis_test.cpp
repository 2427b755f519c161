// The demo's projection measure on outputs whose make-up is known.
#include "measure/part_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "measure/random_source.h"

namespace {

using demo::tStereo;

constexpr size_t kFrames = 44100;

// Voice: a centred harmonic tone. Accompaniment: decorrelated noise and an off-centre tone.
struct tParts {
  tStereo voice{kFrames}, acc{kFrames};
  tParts() {
    demo::tRandom random(7);
    for (size_t i = 0; i < kFrames; ++i) {
      const double t = i / 44100.0;
      const float v = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 330 * t) +
                                         0.1 * std::sin(2 * std::numbers::pi * 990 * t));
      voice.left[i] = voice.right[i] = v;
      const double tone = 0.2 * std::sin(2 * std::numbers::pi * 523 * t);
      acc.left[i] = static_cast<float>(0.1 * random.Uniform() + tone);
      acc.right[i] = static_cast<float>(0.1 * random.Uniform() + 0.3 * tone);
    }
  }
  // out = fv(i) * voice + fa(i) * acc, sample by sample.
  tStereo Mix(const std::function<double(size_t)>& fv, const std::function<double(size_t)>& fa) const {
    tStereo out(kFrames);
    for (size_t i = 0; i < kFrames; ++i) {
      out.left[i] = static_cast<float>(fv(i) * voice.left[i] + fa(i) * acc.left[i]);
      out.right[i] = static_cast<float>(fv(i) * voice.right[i] + fa(i) * acc.right[i]);
    }
    return out;
  }
};

struct tCase {
  const char* name;
  std::function<double(size_t)> voiceGain, accGain;
  double voiceDb, accDb;
  double residualBelowDb;
};

TEST(PartAnalysis, RecoversTheGainOfEachPart) {
  const tParts parts;
  const auto constant = [](double g) { return [g](size_t) { return g; }; };
  const auto firstHalf = [](size_t i) { return i < kFrames / 2 ? 1.0 : 0.0; };
  const tCase cases[] = {
      {"unchanged", constant(1), constant(1), 0, 0, -60},
      {"voice halved", constant(0.5), constant(1), -6.02, 0, -60},
      {"accompaniment down 20 dB, voice up 6 dB", constant(2), constant(0.1), 6.02, -20, -60},
      // Half the time the voice is gone: half its energy survives. The hard cut itself
      // is no gain per cell and shows as residual.
      {"voice gated", firstHalf, constant(1), -3.01, 0, -20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const demo::tPartChange r = demo::MeasurePartChange(parts.voice, parts.acc, parts.Mix(c.voiceGain, c.accGain));
    EXPECT_NEAR(r.voiceDb, c.voiceDb, 0.3);
    EXPECT_NEAR(r.accompanimentDb, c.accDb, 0.3);
    EXPECT_LT(r.residualDb, c.residualBelowDb);
  }
}

TEST(PartAnalysis, AbsentVoiceReadsAsDeepCutAndPlainLevelFollowsOutput) {
  const tParts parts;
  const demo::tPartChange r = demo::MeasurePartChange(
      parts.voice, parts.acc, parts.Mix([](size_t) { return 0.0; }, [](size_t) { return 1.0; }));
  EXPECT_LT(r.voiceDb, -60);
  EXPECT_NEAR(r.accompanimentDb, 0, 0.1);
  // The plain level is the accompaniment's share of the mix.
  double mix = 0, acc = 0;
  for (size_t i = 0; i < kFrames; ++i) {
    const double l = parts.voice.left[i] + parts.acc.left[i], rr = parts.voice.right[i] + parts.acc.right[i];
    mix += l * l + rr * rr;
    acc += double(parts.acc.left[i]) * parts.acc.left[i] + double(parts.acc.right[i]) * parts.acc.right[i];
  }
  EXPECT_NEAR(r.outputDb, 10 * std::log10(acc / mix), 0.1);
}

}  // namespace
