/*
 * Checks the stage that turns the spectra of two channels into cepstra, looks for a lag that both
 * share and scales the cepstra around it. The early tests take the steps singly; the later ones
 * run them in sequence, by hand, through ApplyLifter or through TCentreProcessor. The same buffers
 * hold spectrum, log-polar values and cepstrum in turn, so SpectrumToLogPolar, LogPolarToCepstrum,
 * TrackLag, BuildLifterCurve and LiftCepstrum must follow in that order. Two conventions run
 * through the tests: cepstrum index i is paired with N - 1 - i, and the curve holds each factor
 * less 1, so 0 leaves a value unchanged.
 */
#include "engine/lifter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/fft.h"
#include "core/pitch.h"
#include "engine/centre_processor.h"
#include "centre_test_support.h"

namespace quellar {
namespace {

using testing_support::HarmonicSpectrum;
using testing_support::MakeSpectrum;
using testing_support::NoiseSpectrum;
using testing_support::tGuardedFloats;

constexpr int kN = 4096;
constexpr double kFs = 44100.0;

// Starting point for the settings; a test then overrides the fields it probes. With false the
// track factor is 0.4, a cut, and with true the short factor is 1.9953, a boost, as
// DefaultsAt44100 pins down.
tFrameSettings LifterSettings(bool isolate) { return testing_support::PluginDefaults(isolate, true); }

// ---------------------------------------------------------------------------
// Log-polar conversions.

TEST(RectToLogPolar, MagnitudeAndFourQuadrantPhase) {
  // The smallest power among the cases is 1, far above the 1e-9 floor, so the noise source must
  // not influence these results.
  tLifterNoise noise(1u);
  // Expected phases lie in -pi .. pi. The entry with im = -0 is written out as +pi because
  // std::atan2(-0.0, -1.0) would return -pi.
  const struct {
    float re, im;
    double logMagnitude, phase;
  } cases[] = {
      {3.0f, 4.0f, std::log(5.0), std::atan2(4.0, 3.0)},
      {-3.0f, 4.0f, std::log(5.0), std::atan2(4.0, -3.0)},
      {-3.0f, -4.0f, std::log(5.0), std::atan2(-4.0, -3.0)},
      {3.0f, -4.0f, std::log(5.0), std::atan2(-4.0, 3.0)},
      {-1.0f, 0.0f, 0.0, M_PI},
      {-1.0f, -0.0f, 0.0, M_PI},  // im >= 0 holds for -0
      {0.0f, 2.0f, std::log(2.0), M_PI / 2},
      {0.0f, -2.0f, std::log(2.0), -M_PI / 2},
  };
  for (const auto& c : cases) {
    const tLogPolar lp = RectToLogPolar(c.re, c.im, noise);
    EXPECT_NEAR(lp.logMagnitude, c.logMagnitude, 1e-6) << c.re << ", " << c.im;
    EXPECT_NEAR(lp.phase, c.phase, 1e-6) << c.re << ", " << c.im;
    // The way back multiplies an error in the log magnitude or phase by the magnitude, up to 5
    // here: 1e-6 can grow to 5e-6, hence the looser bound of 1e-5 below.
    const tRect back = LogPolarToRect(lp.logMagnitude, lp.phase);
    EXPECT_NEAR(back.re, c.re, 1e-5) << c.re << ", " << c.im;
    EXPECT_NEAR(back.im, c.im, 1e-5) << c.re << ", " << c.im;
  }
}

TEST(RectToLogPolar, NearSilentBinsGetARandomFloorKeepingTheirPhase) {
  tLifterNoise noise(5u);
  // The floor is a random power between 0.5e-9 and 1e-9. Half the log of a power is the log of its
  // magnitude, so the range runs from about -10.71 to -10.36.
  const double lowest = 0.5 * std::log(0.5e-9);
  const double highest = 0.5 * std::log(1e-9);
  // Both start outside the floor's range, on the far side, so the first value drawn replaces them.
  double minSeen = 0.0, maxSeen = -100.0;
  for (int i = 0; i < 2000; ++i) {
    const float re = i % 2 ? 0.0f : -2e-5f;  // power 4e-10, below the floor
    const tLogPolar lp = RectToLogPolar(re, 0.0f, noise);
    // Left as it was, power 4e-10 would give 0.5 * log(4e-10) = -10.82 and fail here, and a zero
    // bin would give minus infinity.
    ASSERT_GE(lp.logMagnitude, lowest - 1e-6);
    ASSERT_LE(lp.logMagnitude, highest + 1e-6);
    // Only the magnitude is replaced: the negative value keeps phase pi and the zero gets phase 0,
    // compared exactly.
    ASSERT_EQ(lp.phase, static_cast<float>(i % 2 ? 0.0 : M_PI));
    minSeen = std::min(minSeen, static_cast<double>(lp.logMagnitude));
    maxSeen = std::max(maxSeen, static_cast<double>(lp.logMagnitude));
  }
  EXPECT_LT(minSeen, lowest + 0.01);  // the floor really is spread over its range
  EXPECT_GT(maxSeen, highest - 0.01);
}

// ---------------------------------------------------------------------------
// Frame values.

TEST(LifterFrame, DefaultsAt44100) {
  const tLifterFrame remove = MakeLifterFrame(LifterSettings(false), kN);
  EXPECT_EQ(remove.i0, 17);
  EXPECT_EQ(remove.i1, 232);
  EXPECT_EQ(remove.iMin, 69);
  EXPECT_EQ(remove.iMax, 237);
  // Weights are stored as factor minus 1, so a factor of 0.4 is held as -0.6.
  EXPECT_FLOAT_EQ(1.0f + remove.trackWeight, 0.4f);
  EXPECT_FLOAT_EQ(1.0f + remove.longWeight, 0.4f);
  const tLifterFrame isolate = MakeLifterFrame(LifterSettings(true), kN);
  // 1.9953 is 10^(6/20), a boost of 6 dB.
  EXPECT_NEAR(1.0f + isolate.shortWeight, 1.9953, 1e-4);
  // The tilt is pinned at the two indices checked above: 1 at i0 = 17 and 6 at i1 = 232.
  EXPECT_DOUBLE_EQ(TiltAt(remove, 17), 1.0);
  EXPECT_DOUBLE_EQ(TiltAt(remove, 232), 6.0);
}

// Converting a NaN or an out-of-range float to an integer is undefined in C++, so MakeLifterFrame
// has to bound its values first. Each bad value goes into one field at a time, with the other
// settings at their defaults.
TEST(LifterFrame, AbsurdSettingsGiveBoundedIndices) {
  const float absurd[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 0.0f};
  for (float v : absurd) {
    for (int field = 0; field < 3; ++field) {
      tFrameSettings s = LifterSettings(false);
      (field == 0 ? s.sampleRate : field == 1 ? s.trackLowHz : s.trackHighHz) = v;
      const tLifterFrame f = MakeLifterFrame(s, kN);
      EXPECT_LE(std::llabs(f.i0), 1LL << 42) << v;
      EXPECT_LE(std::llabs(f.i1), 1LL << 42) << v;
      EXPECT_LE(std::llabs(f.iMin), 1LL << 42) << v;
      EXPECT_LE(std::llabs(f.iMax), 1LL << 42) << v;
    }
  }
}

// ---------------------------------------------------------------------------
// Nodes.

TEST(AddNode, ShapesAndSkips) {
  const int N = 512;
  struct tCase {
    const char* name;
    // The bump reaches width / 2 lags to either side of the centre. With width 8 a lag d away gets
    // (1 + cos(pi * d / 4)) / 2 of the weight: 1 at d = 0, 0.5 at d = 2 and 0 at d = 4. Widths 0
    // and 1 leave just the centre lag.
    int centre, width;
    float weight;
    std::vector<std::pair<int, float>> expected;  // (lag, value); lags not listed (nor mirrors) are 0
  };
  const float half = static_cast<float>(0.5 * (1.0 + std::cos(M_PI / 2)));  // halfway up the bump
  const tCase cases[] = {
      {"WidthZeroIsOneLag", 100, 0, -0.6f, {{100, -0.6f}}},
      {"WidthOneIsOneLag", 100, 1, 2.0f, {{100, 2.0f}}},
      {"RaisedCosine",
       100,
       8,
       1.0f,
       {{96, 0.0f},
        {97, static_cast<float>((1 + std::cos(M_PI * 3 / 4)) / 2)},
        {98, half},
        {99, static_cast<float>((1 + std::cos(M_PI / 4)) / 2)},
        {100, 1.0f},
        {101, static_cast<float>((1 + std::cos(M_PI / 4)) / 2)},
        {102, half},
        {103, static_cast<float>((1 + std::cos(M_PI * 3 / 4)) / 2)},
        {104, 0.0f}}},
      {"ClippedAtLagZero",
       1,
       6,
       1.0f,
       {{0, static_cast<float>((1 + std::cos(M_PI / 3)) / 2)},
        {1, 1.0f},
        {2, static_cast<float>((1 + std::cos(M_PI / 3)) / 2)},
        {3, 0.25f},
        {4, 0.0f}}},
      {"CentreAtHalfIsSkipped", N / 2, 10, 1.0f, {}},
      {"CentreBeyondIsSkipped", 100000, 10, 1.0f, {}},
      {"NegativeWidthAddsNothing", 100, -5, 1.0f, {}},
  };
  // The clipped case has centre 1 and half width 3. Lag -1 would get 0.25 but lies outside the
  // array, so it must be dropped, not wrapped or written before the start.
  for (const tCase& c : cases) {
    tGuardedFloats curve(N);
    AddNode(curve.data(), N, c.centre, c.weight, c.width);
    std::vector<float> expected(N, 0.0f);
    for (auto [lag, value] : c.expected) {
      // Added rather than assigned, as AddNode does, so that a bump and a mirror that met would
      // sum. For N = 512, lag 100 is paired with index 411.
      expected[lag] += value;
      expected[N - 1 - lag] += value;
    }
    for (int i = 0; i < N; ++i) ASSERT_NEAR(curve[i], expected[i], 1e-6) << c.name << " lag " << i;
    EXPECT_TRUE(curve.GuardsIntact()) << c.name;
  }
}

TEST(AddNode, OverlapsAddAndHugeWidthsStayInside) {
  const int N = 256;
  tGuardedFloats curve(N);
  AddNode(curve.data(), N, 40, 1.0f, 0);
  AddNode(curve.data(), N, 40, 0.5f, 0);
  EXPECT_FLOAT_EQ(curve[40], 1.5f);
  EXPECT_FLOAT_EQ(curve[N - 1 - 40], 1.5f);

  tGuardedFloats wide(N);
  // The half width is 2^29, so the cosine is practically 1 over all 256 entries. Node and mirror
  // each add 1 everywhere, and the loops must be clipped to the array to stay inside it.
  AddNode(wide.data(), N, 10, 1.0f, 1 << 30);
  for (int i = 0; i < N; ++i) ASSERT_NEAR(wide[i], 2.0f, 1e-5) << i;  // node and mirror cover all
  EXPECT_TRUE(wide.GuardsIntact());
}

TEST(LifterCurve, NodesAtTheTrackedLagAndItsRelatives) {
  tFrameSettings s = LifterSettings(false);
  s.longWeight = -0.2f;
  s.trackWeight = -0.4f;
  s.shortWeight = -0.8f;
  s.nodeWidth = 0.0f;
  const tLifterFrame f = MakeLifterFrame(s, kN);
  tGuardedFloats curve(kN);
  // Lag 100 puts nodes at twice the lag and at one and a half times the lag, both with longWeight,
  // at the lag itself with trackWeight, and at half the lag with shortWeight.
  BuildLifterCurve(curve.data(), 100, f);
  const std::pair<int, float> nodes[] = {{200, -0.2f}, {150, -0.2f}, {100, -0.4f}, {50, -0.8f}};
  int nonZero = 0;
  for (int i = 0; i < kN; ++i) nonZero += curve[i] != 0.0f;
  EXPECT_EQ(nonZero, 8);  // NodeWidth 0: one lag and its mirror per node
  for (auto [lag, w] : nodes) {
    EXPECT_FLOAT_EQ(curve[lag], w) << lag;
    EXPECT_FLOAT_EQ(curve[kN - 1 - lag], w) << lag;
  }

  // 2 * 1100 lies at or above N/2 and is skipped; (3 * 1100) div 2 = 1650 is not.
  BuildLifterCurve(curve.data(), 1100, f);
  EXPECT_EQ(curve[2200], 0.0f);
  EXPECT_EQ(curve[kN - 1 - 2200], 0.0f);
  for (int lag : {1650, 1100, 550}) EXPECT_NE(curve[lag], 0.0f) << lag;

  // Odd lag: (3 * 101) div 2 = 151 and 101 div 2 = 50 truncate.
  BuildLifterCurve(curve.data(), 101, f);
  EXPECT_FLOAT_EQ(curve[151], -0.2f);
  // Also shows that each build starts afresh: the first build, for lag 100, put -0.8 at index 50
  // too, so adding onto the old curve would have given -1.6.
  EXPECT_FLOAT_EQ(curve[50], -0.8f);

  // Wide overlapping nodes in Isolate mode add up beyond +20 dB.
  tFrameSettings loud = LifterSettings(true);
  loud.longWeight = loud.trackWeight = loud.shortWeight = 9.0f;  // +20 dB each
  loud.nodeWidth = 1.0f;
  const tLifterFrame g = MakeLifterFrame(loud, kN);
  BuildLifterCurve(curve.data(), 100, g);  // width 150, h 75
  float peak = 0.0f;
  for (int i = 0; i < kN; ++i) peak = std::max(peak, 1.0f + curve[i]);
  // One node alone peaks at 1 + 9 = 10, so exceeding 10 takes overlap. With h = 75, a neighbour 50
  // lags away adds 9 * (1 + cos(2 * pi / 3)) / 2 = 2.25.
  EXPECT_GT(peak, 10.0f);
  EXPECT_TRUE(curve.GuardsIntact());
}

// ---------------------------------------------------------------------------
// Pitch search on crafted cepstra (N = 64).

struct tSearchCase {
  const char* name;
  // Both ends are inclusive and 64 bits wide, so that ranges far beyond the array can be tried as
  // well.
  int64_t iMin, iMax;
  std::vector<std::pair<int, float>> left, right;  // (index, value); the rest 0
  // The expected result; -1 stands for no lag with a positive sum.
  int lag;
};

// Carries one crafted cepstrum pair per test; the cases follow below the test body.
class tSearchCases : public ::testing::TestWithParam<tSearchCase> {};

TEST_P(tSearchCases, FindsTheSmallestLagWithTheLargestPositiveSum) {
  const tSearchCase& c = GetParam();
  const int N = 64;
  tGuardedFloats cL(N), cR(N);
  for (auto [i, v] : c.left) cL[i] = v;
  for (auto [i, v] : c.right) cR[i] = v;
  // Just the size and the lag range are filled in, as the search is run alone on a cepstrum
  // written by hand.
  tLifterFrame f;
  f.N = N;
  f.iMin = c.iMin;
  f.iMax = c.iMax;
  EXPECT_EQ(TrackLag(cL.data(), cR.data(), f), c.lag) << c.name;
}

// With N = 64, index 51 counts for lag 63 - 51 = 12, while 52 counts for lag 11. In
// MinimumOfTheChannels, lag 20 has 5 and 1 and counts as 1, so lag 25 with 2 and 2 wins. The last
// argument turns each case's name into the test's name, so names must be unique and use characters
// GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(
    Cases, tSearchCases,
    ::testing::Values(
        tSearchCase{"SingleBump", 4, 30, {{12, 2.0f}}, {{12, 1.0f}}, 12},
        tSearchCase{"TiesGoToTheSmallerLag", 4, 30, {{10, 1.0f}, {14, 1.0f}}, {{10, 1.0f}, {14, 1.0f}}, 10},
        // The mirror partner of lag i is N - 1 - i: a value at 51 belongs to lag 12.
        tSearchCase{"MirrorIsNMinus1MinusI", 4, 30, {{51, 1.0f}}, {{51, 1.0f}}, 12},
        tSearchCase{"MirrorAtNMinusIBelongsToTheLagBelow", 4, 30, {{52, 1.0f}}, {{52, 1.0f}}, 11},
        // Each lag counts the weaker of the two channels.
        tSearchCase{"MinimumOfTheChannels", 4, 30, {{20, 5.0f}, {25, 2.0f}}, {{20, 1.0f}, {25, 2.0f}}, 25},
        tSearchCase{"NoPositiveSum", 4, 30, {{10, -1.0f}, {12, 0.0f}}, {{10, 2.0f}}, -1},
        tSearchCase{"OneChannelNegative", 4, 30, {{10, 3.0f}}, {{10, -3.0f}}, -1},
        tSearchCase{
            "OutsideTheLagRange", 4, 30, {{3, 9.0f}, {31, 9.0f}, {8, 1.0f}}, {{3, 9.0f}, {31, 9.0f}, {8, 1.0f}}, 8},
        // The search stops at N/2 = 32 even when iMax lies far above it.
        tSearchCase{"StopsAtHalf", 32, 1000, {{33, 5.0f}, {32, 1.0f}}, {{33, 5.0f}, {32, 1.0f}}, 32},
        tSearchCase{"NegativeStartBeginsAtZero", -50, 3, {{0, 1.0f}}, {{0, 1.0f}}, 0},
        tSearchCase{"EmptyRange", 20, 10, {{15, 1.0f}}, {{15, 1.0f}}, -1},
        tSearchCase{"RangeFarAbove", 1LL << 40, 1LL << 41, {{15, 1.0f}}, {{15, 1.0f}}, -1}),
    [](const ::testing::TestParamInfo<tSearchCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The whole stage.

TEST(ApplyLifter, ZeroNodeWeightsGiveTheSpectrumBack) {
  // With all weights 0 every factor is 1 in both modes, so whatever change remains comes from the
  // conversions there and back.
  for (bool isolate : {false, true}) {
    tFrameSettings s = LifterSettings(isolate);
    s.longWeight = s.trackWeight = s.shortWeight = 0.0f;
    const tLifterFrame f = MakeLifterFrame(s, kN);
    tGuardedFloats left = NoiseSpectrum(kN, 51);
    tGuardedFloats right = HarmonicSpectrum(kN, kFs, 196.0);
    for (int k = 300; k < 320; ++k) left[2 * k] = left[2 * k + 1] = 0.0f;  // silent bins
    // Must come before ApplyLifter: the stage and the checks below treat bins 0 to N/2 as re/im
    // pairs, the last of them at indices N and N + 1.
    UnpackNyquist(left.data(), kN);
    UnpackNyquist(right.data(), kN);
    // The stage overwrites its inputs, so the originals are copied first for comparison.
    const std::vector<float> inL = left.Copy();
    const std::vector<float> inR = right.Copy();
    tGuardedFloats curve(kN + 4);
    tLifterNoise noise(3u);
    const int lag = ApplyLifter(left.data(), right.data(), f, curve.data(), kN + 4, noise);
    // A lag has to be found, as the nodes are placed relative to it; without one the zero weights
    // would not be put to the test.
    EXPECT_GE(lag, 0);
    for (const auto& [out, in] : {std::pair{&left, &inL}, std::pair{&right, &inR}}) {
      for (int k = 0; k <= kN / 2; ++k) {
        const double re = (*in)[2 * k], im = (*in)[2 * k + 1];
        const double power = re * re + im * im;
        const double oRe = (*out)[2 * k], oIm = (*out)[2 * k + 1];
        if (power < 1e-9) {  // random magnitude below 3.2e-5 (times the tilt)
          // The square root of 1e-9 is 3.2e-5; times 6, the tilt at i1, that is 1.9e-4, just under
          // this limit.
          ASSERT_LT(std::hypot(oRe, oIm), 2e-4) << k;
          continue;
        }
        if (k == 0 || k == kN / 2) {  // the sign of DC and Nyquist is lost
          ASSERT_NEAR(oRe, std::fabs(re), 2e-4 * std::fabs(re)) << k;
          ASSERT_EQ(oIm, 0.0f) << k;
          continue;
        }
        // The tolerance is relative because a small error e in the log magnitude scales the result
        // by about 1 + e, whatever its size.
        const double tol = 2e-4 * std::sqrt(power);
        ASSERT_NEAR(oRe, re, tol) << "isolate " << isolate << " k " << k;
        ASSERT_NEAR(oIm, im, tol) << "isolate " << isolate << " k " << k;
      }
      EXPECT_TRUE(out->GuardsIntact());
    }
    EXPECT_TRUE(curve.GuardsIntact());
  }
}

TEST(ApplyLifter, SuppressedTrackNodeZeroesBothCepstraAtTheLagAndItsMirror) {
  tFrameSettings s = LifterSettings(false);
  s.trackWeight = -1.0f;  // a factor of 0 at the node's peak
  s.longWeight = s.shortWeight = 0.0f;
  const tLifterFrame f = MakeLifterFrame(s, kN);
  tGuardedFloats left = HarmonicSpectrum(kN, kFs, 220.0);
  tGuardedFloats right = HarmonicSpectrum(kN, kFs, 220.0, 0.05, 1.3);
  UnpackNyquist(left.data(), kN);
  UnpackNyquist(right.data(), kN);
  tLifterNoise noise(4u);
  SpectrumToLogPolar(left.data(), f, noise);
  SpectrumToLogPolar(right.data(), f, noise);
  LogPolarToCepstrum(left.data(), kN);
  LogPolarToCepstrum(right.data(), kN);
  // The search has to read the cepstra before they are lifted, since lifting removes the very peak
  // it looks for.
  const int lag = TrackLag(left.data(), right.data(), f);
  ASSERT_GT(lag, 0);
  // Nonzero before lifting, so the zeros checked below are the curve's doing.
  EXPECT_NE(left[lag], 0.0f);
  tGuardedFloats curve(kN);
  BuildLifterCurve(curve.data(), lag, f);
  LiftCepstrum(left.data(), curve.data(), kN);
  LiftCepstrum(right.data(), curve.data(), kN);
  // Exact comparison holds: the bump is exactly 1 at its centre, the factor is 1 + -1 = 0, and a
  // finite value times 0 is 0.
  for (const float* c : {left.data(), right.data()}) {
    EXPECT_EQ(c[lag], 0.0f);
    EXPECT_EQ(c[kN - 1 - lag], 0.0f);
  }
  EXPECT_NE(left[lag + 1], 0.0f);  // the bump's flanks only scale
}

// Harmonic tones across the tracked ranges: the lag is the period in samples,
// within one lag. Notes from C#2 (69.3 Hz) to C9 (8372 Hz).
struct tPitchCase {
  // Control positions, converted to Hz by TrackLowToHz and TrackRangeToHz; f0 is already in Hz.
  float trackLow, trackRange;
  double f0;
};

// Runs the search on harmonic spectra instead of cepstra written by hand.
class tPitchCases : public ::testing::TestWithParam<tPitchCase> {};

TEST_P(tPitchCases, TrackerFindsThePeriod) {
  const tPitchCase& c = GetParam();
  tFrameSettings s = LifterSettings(false);
  // The low limit has to be set first, because the high limit is worked out from it.
  s.trackLowHz = TrackLowToHz(c.trackLow);
  s.trackHighHz = TrackRangeToHz(s.trackLowHz, c.trackRange);
  const tLifterFrame f = MakeLifterFrame(s, kN);
  tGuardedFloats left = HarmonicSpectrum(kN, kFs, c.f0);
  tGuardedFloats right = HarmonicSpectrum(kN, kFs, c.f0, 0.07, 0.3);
  UnpackNyquist(left.data(), kN);
  UnpackNyquist(right.data(), kN);
  tLifterNoise noise(6u);
  SpectrumToLogPolar(left.data(), f, noise);
  SpectrumToLogPolar(right.data(), f, noise);
  LogPolarToCepstrum(left.data(), kN);
  LogPolarToCepstrum(right.data(), kN);
  const int lag = TrackLag(left.data(), right.data(), f);
  // The lag is a whole number but the period seldom is. D5 has 44100 / 587.33 = 75.09 samples,
  // inside the default range 69 .. 237, so 75 or 76 passes; for C9, with 5.27, 5 or 6 passes.
  EXPECT_NEAR(lag, kFs / c.f0, 1.0) << "f0 " << c.f0 << " lag range " << f.iMin << " .. " << f.iMax;
}

INSTANTIATE_TEST_SUITE_P(Notes, tPitchCases,
                         // C2 itself (period 674.2) lies just past the range's last lag, 673.
                         ::testing::Values(tPitchCase{0.0f, 0.0f, 69.30},           // C#2
                                           tPitchCase{0.0f, 0.0f, 98.0},            // G2
                                           tPitchCase{0.0f, 1.0f, 130.81},          // C3
                                           tPitchCase{0.5f, 0.25f, 196.0},          // G3, defaults
                                           tPitchCase{0.5f, 0.25f, 440.0},          // A4, defaults
                                           tPitchCase{0.5f, 0.25f, 587.33},         // D5, defaults
                                           tPitchCase{2.0f / 3, 1.0f / 3, 523.25},  // C5
                                           tPitchCase{1.0f, 1.0f / 3, 1046.5},      // C6
                                           tPitchCase{1.0f, 1.0f, 2093.0},          // C7
                                           tPitchCase{1.0f, 1.0f, 4186.0},          // C8
                                           tPitchCase{1.0f, 1.0f, 8372.0}));        // C9

TEST(ApplyLifter, ProcessorRemembersTheTrackedLag) {
  auto proc = std::make_unique<TCentreProcessor>(10u);
  // Done before the first ProcessSpectra, for the same transform size that the calls below pass.
  proc->ReserveLifter(kN);
  tGuardedFloats left = HarmonicSpectrum(kN, kFs, 300.0);
  tGuardedFloats right = HarmonicSpectrum(kN, kFs, 300.0, 0.2, 0.1);
  tFrameSettings s = LifterSettings(true);
  proc->ProcessSpectra(left.data(), right.data(), kN, s);
  // 44100 / 300 = 147, so lags 146 to 148 pass.
  EXPECT_NEAR(proc->TrackedLag(), kFs / 300.0, 1.0);
  s.enableLifter = false;
  proc->ProcessSpectra(left.data(), right.data(), kN, s);
  // A frame processed with the lifter off must reset the lag to -1, so that a reader does not take
  // the 147 of the earlier frame for a current one.
  EXPECT_EQ(proc->TrackedLag(), -1);
}

}  // namespace
}  // namespace quellar
