// The scoring tool's measures on fixtures whose answer is known: SI-SDR of an output
// with an orthogonal error of known level, its indifference to scale, and the oracle
// masks (per channel and on the mid channel) on parts that never share a bin.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "measure/separation_score.h"

namespace {

demo::tStereo Tone(size_t n, double cyclesPerSample, bool cosine, float amp) {
  demo::tStereo s(n);
  for (size_t i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * cyclesPerSample * double(i);
    s.left[i] = s.right[i] = amp * static_cast<float>(cosine ? std::cos(a) : std::sin(a));
  }
  return s;
}

demo::tStereo Sum(const demo::tStereo& a, const demo::tStereo& b, float gain = 1.0f) {
  demo::tStereo s(a.Frames());
  for (size_t i = 0; i < a.Frames(); ++i) {
    s.left[i] = gain * (a.left[i] + b.left[i]);
    s.right[i] = gain * (a.right[i] + b.right[i]);
  }
  return s;
}

TEST(SeparationScore, SiSdrIsTheLevelOfAnOrthogonalErrorWhateverTheScale) {
  // Whole periods: sine and cosine are orthogonal, so an error 0.1 times as large is 20 dB down.
  const size_t n = 48000;
  const demo::tStereo target = Tone(n, 1.0 / 480, false, 0.5f), error = Tone(n, 1.0 / 480, true, 0.05f);
  EXPECT_NEAR(demo::SiSdrDb(target, Sum(target, error)), 20.0, 0.01);
  EXPECT_NEAR(demo::SiSdrDb(target, Sum(target, error, 3.0f)), 20.0, 0.01);
  EXPECT_NEAR(demo::SiSdrDb(target, Sum(target, error, -0.25f)), 20.0, 0.01);
  EXPECT_EQ(demo::SiSdrDb(target, target), 100.0);
  EXPECT_EQ(demo::SiSdrDb(demo::tStereo(n), target), -100.0);  // silent target
  EXPECT_EQ(demo::SiSdrDb(target, demo::tStereo(n)), -100.0);  // silent output
}

TEST(SeparationScore, OracleRecoversPartsThatNeverShareABin) {
  const size_t n = 44100;
  const demo::tStereo voice = Tone(n, 440.0 / 44100, false, 0.3f), music = Tone(n, 5000.0 / 44100, false, 0.3f);
  for (const bool mid : {false, true}) {
    const demo::tStereo v = mid ? demo::OracleMidVoice(voice, music, 4096) : demo::OracleVoice(voice, music, 4096);
    ASSERT_EQ(v.Frames(), n);
    EXPECT_GT(demo::SiSdrDb(voice, v), 40.0) << mid;
  }
}

}  // namespace
