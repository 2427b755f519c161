#include "engine/centre_processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "centre_test_support.h"
#include "engine/audio_engine.h"
#include "platform/os/fpu_guard.h"
#include "core/parameter_units.h"

namespace quellar {
namespace {

using testing_support::MakeSpectrum;
using testing_support::NoiseSpectrum;
using testing_support::PluginDefaults;
using testing_support::SetBin;
using testing_support::tGuardedFloats;

constexpr int kN = 4096;
constexpr double kFs = 44100.0;
constexpr float kPiBelow = 3.1415925f;  // the floats on either side of pi
constexpr float kPiAbove = 3.1415927f;

constexpr float kPi = static_cast<float>(M_PI);

float BinHz(double fs, int N) { return static_cast<float>(fs / N); }

// Settings that make every in-band bin weigh 1 in both tests and open the phase test.
tFrameSettings FlatSettings(bool isolate, float width) {
  tFrameSettings s = PluginDefaults();
  s.isolate = isolate;
  s.centreWidth = width;
  s.centreProfile = 0.5f;
  s.phaseProfile = 0.5f;
  s.phaseWindow = kPi;
  return s;
}

struct tProcessorFixture : ::testing::Test {
  std::unique_ptr<TCentreProcessor> proc = std::make_unique<TCentreProcessor>(1234u);
};

// ---------------------------------------------------------------------------
// Level test and gains, with the same (left, right) pair in every bin.

struct tLevelCase {
  const char* name;
  bool isolate;
  float width;
  float reL, imL, reR, imR;
  bool centre;         // expected verdict for in-band bins
  float gainL, gainR;  // expected gains when centre
};

class tLevelCases : public ::testing::TestWithParam<tLevelCase> {};

TEST_P(tLevelCases, InBandBinsFollowVerdictOutOfBandAndDcNyquistFollowMode) {
  const tLevelCase& c = GetParam();
  auto proc = std::make_unique<TCentreProcessor>(1u);
  tGuardedFloats left = MakeSpectrum(kN);
  tGuardedFloats right = MakeSpectrum(kN);
  left[0] = 0.5f;    // DC
  left[1] = -0.25f;  // Nyquist
  right[0] = -0.75f;
  right[1] = 0.125f;
  for (int k = 1; k < kN / 2; ++k) {
    SetBin(left, k, c.reL, c.imL);
    SetBin(right, k, c.reR, c.imR);
  }
  const tFrameSettings s = FlatSettings(c.isolate, c.width);
  proc->ProcessSpectra(left.data(), right.data(), kN, s);

  EXPECT_EQ(left[0], 0.5f);
  EXPECT_EQ(left[1], -0.25f);
  EXPECT_EQ(right[0], -0.75f);
  EXPECT_EQ(right[1], 0.125f);
  const float binHz = BinHz(kFs, kN);
  for (int k = 1; k < kN / 2; ++k) {
    const float f = static_cast<float>(k * static_cast<double>(binHz));
    const bool inBand = s.bassHz < f && f < s.trebHz;
    const bool centre = inBand && c.centre;
    ASSERT_EQ(proc->IsCentre(k), centre) << c.name << " k = " << k;
    if (!centre && c.isolate) {
      ASSERT_EQ(left[2 * k], 0.0f) << c.name << " k = " << k;
      ASSERT_EQ(left[2 * k + 1], 0.0f) << c.name << " k = " << k;
      ASSERT_EQ(right[2 * k], 0.0f) << c.name << " k = " << k;
      ASSERT_EQ(right[2 * k + 1], 0.0f) << c.name << " k = " << k;
      continue;
    }
    const float gL = centre ? c.gainL : 1.0f;
    const float gR = centre ? c.gainR : 1.0f;
    ASSERT_FLOAT_EQ(left[2 * k], c.reL * gL) << c.name << " k = " << k;
    ASSERT_FLOAT_EQ(left[2 * k + 1], c.imL * gL) << c.name << " k = " << k;
    ASSERT_FLOAT_EQ(right[2 * k], c.reR * gR) << c.name << " k = " << k;
    ASSERT_FLOAT_EQ(right[2 * k + 1], c.imR * gR) << c.name << " k = " << k;
  }
  EXPECT_TRUE(left.GuardsIntact());
  EXPECT_TRUE(right.GuardsIntact());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, tLevelCases,
    ::testing::Values(
        tLevelCase{"MonoRemove", false, 0.2f, 0.3f, -0.4f, 0.3f, -0.4f, true, 0.0f, 0.0f},
        tLevelCase{"MonoIsolate", true, 0.2f, 0.3f, -0.4f, 0.3f, -0.4f, true, 1.0f, 1.0f},
        // (0.9375, 1.25) is exactly 1.25 times (0.75, 1): rel = 0.25 exactly.
        tLevelCase{"LeftLouderBy125Remove", false, 0.26f, 0.9375f, 1.25f, 0.75f, 1.0f, true, 0.2f, 0.0f},
        tLevelCase{"LeftLouderBy125Isolate", true, 0.26f, 0.9375f, 1.25f, 0.75f, 1.0f, true, 0.8f, 1.0f},
        tLevelCase{"RightLouderBy125Remove", false, 0.26f, 0.75f, 1.0f, 0.9375f, 1.25f, true, 0.0f, 0.2f},
        tLevelCase{"RightLouderBy125Isolate", true, 0.26f, 0.75f, 1.0f, 0.9375f, 1.25f, true, 1.0f, 0.8f},
        tLevelCase{"WidthEqualToRelIsNotCentreRemove", false, 0.25f, 0.9375f, 1.25f, 0.75f, 1.0f, false, 0, 0},
        tLevelCase{"WidthEqualToRelIsNotCentreIsolate", true, 0.25f, 0.9375f, 1.25f, 0.75f, 1.0f, false, 0, 0},
        tLevelCase{"TwiceAsLoudNeverCentre", false, 1.0f, 0.6f, 0.8f, 0.3f, 0.4f, false, 0, 0},
        tLevelCase{"TwiceAsLoudNeverCentreIsolate", true, 1.0f, 0.6f, 0.8f, 0.3f, 0.4f, false, 0, 0},
        tLevelCase{"RightSilentRemove", false, 1.0f, 0.6f, 0.8f, 0.0f, 0.0f, false, 0, 0},
        tLevelCase{"LeftSilentIsolate", true, 1.0f, 0.0f, 0.0f, 0.6f, 0.8f, false, 0, 0},
        tLevelCase{"PowerNotAbove1e-20Isolate", true, 1.0f, 9e-11f, 0.0f, 9e-11f, 0.0f, false, 0, 0},
        tLevelCase{"NaNBinIsolate", true, 1.0f, NAN, 0.5f, 0.5f, 0.5f, false, 0, 0}),
    [](const ::testing::TestParamInfo<tLevelCase>& info) {
      std::string n = info.param.name;
      for (char& ch : n) {
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return n;
    });

// ---------------------------------------------------------------------------
// Phase test, with equal magnitudes (level test passes) in Isolate mode: a bin
// that passes keeps its value, one that fails becomes 0.

struct tPhaseCase {
  const char* name;
  double phaseL, phaseR;
  float phaseWindow;
  bool passes;
};

class tPhaseCases : public ::testing::TestWithParam<tPhaseCase> {};

TEST_P(tPhaseCases, VerdictFollowsPhaseWindow) {
  const tPhaseCase& c = GetParam();
  auto proc = std::make_unique<TCentreProcessor>(2u);
  tGuardedFloats left = MakeSpectrum(kN);
  tGuardedFloats right = MakeSpectrum(kN);
  const int k = 200;
  SetBin(left, k, static_cast<float>(std::cos(c.phaseL)), static_cast<float>(std::sin(c.phaseL)));
  SetBin(right, k, static_cast<float>(std::cos(c.phaseR)), static_cast<float>(std::sin(c.phaseR)));
  tFrameSettings s = FlatSettings(true, 1.0f);
  s.phaseWindow = c.phaseWindow;
  proc->ProcessSpectra(left.data(), right.data(), kN, s);
  EXPECT_EQ(proc->IsCentre(k), c.passes) << c.name;
  EXPECT_EQ(left[2 * k] != 0.0f, c.passes) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, tPhaseCases,
                         ::testing::Values(
                             // Phases 3 and -3 lie either side of +-pi, 2 pi - 6 apart:
                             // distance (2 pi - 6) / pi = 0.0901.
                             tPhaseCase{"PlusMinus3_WindowPi", 3.0, -3.0, kPi, true},
                             tPhaseCase{"PlusMinus3_WindowAbove", 3.0, -3.0, 0.095f, true},
                             tPhaseCase{"PlusMinus3_WindowBelow", 3.0, -3.0, 0.085f, false},
                             tPhaseCase{"PlusMinus3_WindowQuarterPi", 3.0, -3.0, kPi / 4, true},
                             // Nearly equal phases across the cut, as a centred tone gives
                             // them now and then: 0.006 rad apart, well inside pi/256.
                             tPhaseCase{"AcrossTheCut_Window1_256", 3.139, -3.138, kPi / 256, true},
                             tPhaseCase{"AcrossTheCutMirrored_Window1_256", -3.138, 3.139, kPi / 256, true},
                             tPhaseCase{"OnTheCut_Window1_256", M_PI, -M_PI, kPi / 256, true},
                             // Up to |a - b| = 1.5 pi the fold by pi decides: 4.6 - pi = 1.458 rad
                             // (0.4642); above it the way round: 2 pi - 4.8 = 1.483 rad (0.4722).
                             tPhaseCase{"PlusMinus2.3_WindowAbove", 2.3, -2.3, 0.467f, true},
                             tPhaseCase{"PlusMinus2.3_WindowBelow", 2.3, -2.3, 0.461f, false},
                             tPhaseCase{"PlusMinus2.4_WindowAbove", 2.4, -2.4, 0.475f, true},
                             tPhaseCase{"PlusMinus2.4_WindowBelow", 2.4, -2.4, 0.469f, false},
                             // A window of pi opens the test for any pair of phases.
                             tPhaseCase{"Opposite_WindowOne", 0.0, M_PI - 1e-3, kPi, true},
                             tPhaseCase{"Quarter_WindowOne", 0.5, 0.5 + M_PI / 2, kPi, true},
                             // A window of pi/256: a difference within pi^2/256 = 0.0386 rad above 0 or above pi.
                             tPhaseCase{"Zero_Diff0.03", 0.4, 0.43, kPi / 256, true},
                             tPhaseCase{"Zero_Diff0.045", 0.4, 0.445, kPi / 256, false},
                             tPhaseCase{"Zero_DiffPiPlus0.03", 1.6, 1.6 - M_PI - 0.03, kPi / 256, true},
                             tPhaseCase{"Zero_DiffPiMinus0.05", 1.6, 1.6 - M_PI + 0.05, kPi / 256, false}),
                         [](const ::testing::TestParamInfo<tPhaseCase>& info) {
                           std::string n = info.param.name;
                           for (char& ch : n) {
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return n;
                         });

TEST(PhaseOf, QuadrantsAndTinyRealParts) {
  const struct {
    float re, im;
    double expected;
  } cases[] = {
      {1.0f, 0.0f, 0.0},           {1.0f, 1.0f, M_PI / 4},
      {-1.0f, 1.0f, 3 * M_PI / 4}, {-1.0f, -1.0f, -3 * M_PI / 4},
      {-1.0f, 0.0f, M_PI},         {-1.0f, -0.0f, M_PI},
      {0.0f, 2.0f, M_PI / 2},      {0.0f, -2.0f, -M_PI / 2},
      {-1e-21f, 1.0f, M_PI / 2},   {-1e-21f, -1.0f, -M_PI / 2},
      {0.0f, 0.0f, 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(PhaseOf(c.re, c.im), c.expected, 1e-6) << c.re << ", " << c.im;
  }
  EXPECT_TRUE(std::isnan(PhaseOf(NAN, 1.0f)));
}

TEST(PhaseDistance, FoldsByPiAndEndsOnAnyInput) {
  // 3 and -3 rad lie either side of +-pi, close together: 2 pi - 6 = 0.283 rad
  // the way round through pi, not the 6 - pi of the fold by pi.
  EXPECT_NEAR(PhaseDistance(3.0f, -3.0f), (2.0 * M_PI - 6.0) / M_PI, 1e-6);
  EXPECT_NEAR(PhaseDistance(-3.0f, 3.0f), (2.0 * M_PI - 6.0) / M_PI, 1e-6);
  EXPECT_NEAR(PhaseDistance(0.2f, 0.5f), 0.3 / M_PI, 1e-6);
  EXPECT_FLOAT_EQ(PhaseDistance(0.0f, 0.0f), 0.0f);
  // Just below pi the distance is almost 1; just above it folds to almost 0.
  EXPECT_NEAR(PhaseDistance(kPiBelow, 0.0f), 1.0, 1e-6);
  EXPECT_NEAR(PhaseDistance(kPiAbove, 0.0f), 0.0, 1e-6);
  EXPECT_NEAR(PhaseDistance(kPiBelow, -0.1f), 0.1 / M_PI, 1e-6);
  EXPECT_TRUE(std::isnan(PhaseDistance(NAN, 0.0f)));
  EXPECT_TRUE(std::isnan(PhaseDistance(INFINITY, 0.0f)));
  const float far = PhaseDistance(1e30f, -1e30f);
  EXPECT_GE(far, 0.0f);
  EXPECT_LE(far, 1.0f);
}

TEST(PhaseDistance, PhasesEitherSideOfPiAreCloseAndTheFoldStandsUpTo1Point5Pi) {
  // Expected values from the floats' own values, in double.
  const double a3139 = 3.139f, a3138 = 3.138f, a23 = 2.3f, a24 = 2.4f, a5 = 5.0f;
  const double pi = M_PI, below = kPiBelow, above = kPiAbove;
  const struct {
    float a, b;
    double expected;
  } cases[] = {
      // A centred tone's bins across the cut.
      {3.139f, -3.138f, (2 * pi - a3139 - a3138) / pi},
      // |a - b| up to 1.5 pi: folded by pi, as ever.
      {2.3f, -2.3f, (2 * a23 - pi) / pi},
      {0.1f, -4.5f, (4.6 - pi) / pi},
      // Beyond 1.5 pi the way round through pi is the shorter one.
      {2.4f, -2.4f, (2 * pi - 2 * a24) / pi},
      {kPiBelow, -kPiBelow, (2 * pi - 2 * below) / pi},
      // Just past 2 pi (the float above pi and its negative): folded twice, as ever.
      {kPiAbove, -kPiAbove, (2 * above - 2 * pi) / pi},
      // Far past 2 pi, where PhaseOf never goes: folded by pi, as ever.
      {5.0f, -5.0f, (2 * a5 - 3 * pi) / pi},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(PhaseDistance(c.a, c.b), c.expected, 1e-6) << c.a << ", " << c.b;
    EXPECT_EQ(PhaseDistance(c.a, c.b), PhaseDistance(c.b, c.a)) << c.a << ", " << c.b;
  }
}

// ---------------------------------------------------------------------------
// Profiles.

TEST_F(tProcessorFixture, ProfilesFollowLogFrequencyAcrossTheBand) {
  const float binHz = BinHz(kFs, kN);
  const double lb = std::log10(100.0);
  const double lt = std::log10(32000.0);
  const struct {
    float profile;
    double atBass, atTreb;  // weight at w = 0 and w = 1
  } cases[] = {{0.5f, 1.0, 1.0}, {1.0f, 0.0, 1.0}, {0.0f, 1.0, 0.0}, {0.6f, 0.8, 1.0}, {0.25f, 1.0, 0.5}};
  for (const auto& c : cases) {
    tFrameSettings s = PluginDefaults();
    s.centreProfile = c.profile;
    s.phaseProfile = c.profile;
    proc->UpdateProfiles(kN, s);
    for (int k : {1, 9, 10, 100, 1000, 2047}) {
      const float f = static_cast<float>(k * static_cast<double>(binHz));
      if (f < 100.0f) {
        EXPECT_EQ(proc->CentreWeight(k), 0.0f) << k;
        EXPECT_EQ(proc->PhaseWeight(k), 0.0f) << k;
        continue;
      }
      const double w = (std::log10(f) - lb) / (lt - lb);
      const double expected = c.atBass + (c.atTreb - c.atBass) * w;
      EXPECT_NEAR(proc->CentreWeight(k), expected, 1e-6) << "profile " << c.profile << " k " << k;
      EXPECT_NEAR(proc->PhaseWeight(k), expected, 1e-6) << "profile " << c.profile << " k " << k;
    }
  }
  // With TrebHz above Nyquist the top bin sits at w = 0.935.
  tFrameSettings s = PluginDefaults();
  s.centreProfile = 1.0f;
  proc->UpdateProfiles(kN, s);
  EXPECT_NEAR(proc->CentreWeight(kN / 2 - 1), 0.935, 0.001);
}

TEST_F(tProcessorFixture, TablesFollowANewBandFromTheNextFrame) {
  tGuardedFloats left = MakeSpectrum(kN);
  tGuardedFloats right = MakeSpectrum(kN);
  tFrameSettings s = PluginDefaults();
  const int k = 50;  // 538 Hz
  proc->ProcessSpectra(left.data(), right.data(), kN, s);
  EXPECT_GT(proc->CentreWeight(k), 0.0f);
  s.bassHz = 800.0f;  // BassCutoff 1, profiles unchanged
  proc->ProcessSpectra(left.data(), right.data(), kN, s);
  EXPECT_EQ(proc->CentreWeight(k), 0.0f);
  EXPECT_EQ(proc->PhaseWeight(k), 0.0f);
  EXPECT_GT(proc->CentreWeight(100), 0.0f);
  s.sampleRate = 96000.0f;  // a new bin spacing rebuilds as well
  proc->ProcessSpectra(left.data(), right.data(), kN, s);
  EXPECT_GT(proc->CentreWeight(k), 0.0f);  // 1172 Hz now
  // A band that stored values far outside 0 .. 1 produce leaves the tables alone.
  const float before = proc->CentreWeight(k);
  s.bassHz = 40000.0f;
  proc->ProcessSpectra(left.data(), right.data(), kN, s);
  EXPECT_EQ(proc->CentreWeight(k), before);
}

TEST_F(tProcessorFixture, RisingCentreProfileKeepsBinsJustAboveBassOutOfTheCentre) {
  tGuardedFloats left = MakeSpectrum(kN);
  tGuardedFloats right = MakeSpectrum(kN);
  for (int k = 1; k < kN / 2; ++k) {
    SetBin(left, k, 1.05f, 0.0f);  // rel = 0.05
    SetBin(right, k, 1.0f, 0.0f);
  }
  tFrameSettings s = FlatSettings(false, 1.0f);
  s.centreProfile = 1.0f;
  proc->ProcessSpectra(left.data(), right.data(), kN, s);
  for (int k = 10; k <= 12; ++k) EXPECT_FALSE(proc->IsCentre(k)) << k;  // 108 .. 129 Hz, w < 0.05
  for (int k = 13; k < kN / 2; k += 97) EXPECT_TRUE(proc->IsCentre(k)) << k;
}

TEST_F(tProcessorFixture, At96kHzBinsAbove32kHzAreOutOfBand) {
  const double fs = 96000.0;
  tGuardedFloats left = MakeSpectrum(kN);
  tGuardedFloats right = MakeSpectrum(kN);
  for (int k = 1; k < kN / 2; ++k) {
    SetBin(left, k, 0.5f, 0.25f);
    SetBin(right, k, 0.5f, 0.25f);
  }
  tFrameSettings s = FlatSettings(true, 0.2f);
  s.sampleRate = static_cast<float>(fs);
  s.trebHz = 32000.0f;  // TrebCutoff 1
  proc->ProcessSpectra(left.data(), right.data(), kN, s);
  const int lastInBand = static_cast<int>(32000.0 / (fs / kN));  // 1365
  EXPECT_EQ(left[2 * lastInBand], 0.5f);
  EXPECT_EQ(right[2 * lastInBand + 1], 0.25f);
  for (int k = lastInBand + 1; k < kN / 2; ++k) {
    ASSERT_EQ(left[2 * k], 0.0f) << k;
    ASSERT_EQ(right[2 * k + 1], 0.0f) << k;
  }
}

// ---------------------------------------------------------------------------
// Switches and the lifter's dry bins.

TEST_F(tProcessorFixture, BothSwitchesOffLeaveTheSpectraUnchanged) {
  for (bool isolate : {false, true}) {
    tGuardedFloats left = NoiseSpectrum(kN, 11);
    tGuardedFloats right = NoiseSpectrum(kN, 12);
    const std::vector<float> inL = left.Copy();
    const std::vector<float> inR = right.Copy();
    tFrameSettings s = PluginDefaults();
    s.isolate = isolate;
    s.enableCentre = false;
    s.enableLifter = false;
    proc->ProcessSpectra(left.data(), right.data(), kN, s);
    for (int i = 0; i < kN; ++i) {
      ASSERT_EQ(left[i], inL[i]) << i;
      ASSERT_EQ(right[i], inR[i]) << i;
    }
    EXPECT_EQ(left[kN], inL[1]);  // the unpacked Nyquist stays in the spare slots
    EXPECT_EQ(left[kN + 1], 0.0f);
    EXPECT_TRUE(left.GuardsIntact());
    EXPECT_TRUE(right.GuardsIntact());
    EXPECT_EQ(proc->TrackedLag(), -1);
  }
}

TEST_F(tProcessorFixture, RemoveWithLifterReturnsBinsBelowTrackLowExactly) {
  // TrackLowHz 184.98 at the default: bins 1 .. 17 (up to 183 Hz) come back as they came in.
  const int lastDry = 17;
  for (bool centre : {true, false}) {
    tGuardedFloats left = testing_support::HarmonicSpectrum(kN, kFs, 220.0);
    tGuardedFloats right = testing_support::HarmonicSpectrum(kN, kFs, 220.0, 0.08);
    const std::vector<float> inL = left.Copy();
    const std::vector<float> inR = right.Copy();
    tFrameSettings s = PluginDefaults();
    s.enableCentre = centre;
    s.enableLifter = true;
    proc->ProcessSpectra(left.data(), right.data(), kN, s);
    EXPECT_GE(proc->TrackedLag(), 0);
    for (int i = 2; i < 2 * (lastDry + 1); ++i) {
      ASSERT_EQ(left[i], inL[i]) << "centre " << centre << " i " << i;
      ASSERT_EQ(right[i], inR[i]) << "centre " << centre << " i " << i;
    }
    int changed = 0;
    for (int i = 2 * (lastDry + 1); i < 2 * 60; ++i) changed += left[i] != inL[i];
    EXPECT_GT(changed, 0) << "centre " << centre;
    EXPECT_TRUE(left.GuardsIntact());
    EXPECT_TRUE(right.GuardsIntact());
  }
}

TEST_F(tProcessorFixture, LifterCurveIsReservedOnceAndOnlyGrows) {
  EXPECT_EQ(proc->LifterCapacity(), 0);
  proc->ReserveLifter(4096);
  EXPECT_EQ(proc->LifterCapacity(), 4100);
  tGuardedFloats left = NoiseSpectrum(kN, 3);
  tGuardedFloats right = NoiseSpectrum(kN, 4);
  tFrameSettings s = PluginDefaults();
  s.enableLifter = true;
  proc->ProcessSpectra(left.data(), right.data(), kN, s);
  EXPECT_EQ(proc->LifterCapacity(), 4100);
  proc->ReserveLifter(1024);
  EXPECT_EQ(proc->LifterCapacity(), 4100);
  tGuardedFloats bigL = NoiseSpectrum(8192, 5);
  tGuardedFloats bigR = NoiseSpectrum(8192, 6);
  proc->ProcessSpectra(bigL.data(), bigR.data(), 8192, s);
  EXPECT_EQ(proc->LifterCapacity(), 8196);
  EXPECT_TRUE(bigL.GuardsIntact());
}

// ---------------------------------------------------------------------------
// Robustness: absurd parameters, odd lengths and non-finite bins never crash,
// never write outside the arrays and never raise undefined behaviour.

TEST(CentreProcessorRobustness, AbsurdSettingsAndBinsAreSurvived) {
  const float absurd[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, -5.0f, 7.0f, 0.0f};
  float tFrameSettings::*fields[] = {
      &tFrameSettings::sampleRate,  &tFrameSettings::centreWidth,  &tFrameSettings::centreProfile,
      &tFrameSettings::phaseWindow, &tFrameSettings::phaseProfile, &tFrameSettings::bassHz,
      &tFrameSettings::trebHz,      &tFrameSettings::trackLowHz,   &tFrameSettings::trackHighHz,
      &tFrameSettings::nodeWidth,   &tFrameSettings::longWeight,   &tFrameSettings::trackWeight,
      &tFrameSettings::shortWeight, &tFrameSettings::outputGain};
  const int N = 1024;
  auto proc = std::make_unique<TCentreProcessor>(7u);
  for (auto field : fields) {
    for (float value : absurd) {
      for (bool isolate : {false, true}) {
        tFrameSettings s = PluginDefaults();
        s.enableLifter = true;
        s.isolate = isolate;
        s.*field = value;
        tGuardedFloats left = NoiseSpectrum(N, 21);
        tGuardedFloats right = NoiseSpectrum(N, 22);
        proc->ProcessSpectra(left.data(), right.data(), N, s);
        ASSERT_TRUE(left.GuardsIntact());
        ASSERT_TRUE(right.GuardsIntact());
        ASSERT_LE(proc->TrackedLag(), N / 2);
      }
    }
  }

  // Every parameter absurd at once, on silent, NaN and infinite spectra.
  for (float value : absurd) {
    tFrameSettings s = PluginDefaults();
    s.enableLifter = true;
    for (auto field : fields) s.*field = value;
    for (int kind = 0; kind < 3; ++kind) {
      tGuardedFloats left = MakeSpectrum(N);
      tGuardedFloats right = NoiseSpectrum(N, 23);
      if (kind == 1) left[40] = NAN;
      if (kind == 2) right[41] = INFINITY;
      proc->ProcessSpectra(left.data(), right.data(), N, s);
      ASSERT_TRUE(left.GuardsIntact());
      ASSERT_TRUE(right.GuardsIntact());
    }
  }
}

TEST(CentreProcessorRobustness, SilentAndNonFiniteFramesWithDefaults) {
  auto proc = std::make_unique<TCentreProcessor>(8u);
  for (bool isolate : {false, true}) {
    tFrameSettings s = PluginDefaults();
    s.isolate = isolate;
    s.enableLifter = true;
    tGuardedFloats left = MakeSpectrum(kN);
    tGuardedFloats right = MakeSpectrum(kN);
    proc->ProcessSpectra(left.data(), right.data(), kN, s);
    // Silent bins get a random magnitude below 3.2e-5 (times the tilt); whatever
    // lag that noise floor yields, the output stays a faint floor.
    EXPECT_LE(proc->TrackedLag(), kN / 2);
    for (int i = 0; i < kN; ++i) ASSERT_LT(std::fabs(left[i]), 1e-3f) << i;

    tGuardedFloats nanL = NoiseSpectrum(kN, 31);
    tGuardedFloats infR = NoiseSpectrum(kN, 32);
    for (int i = 0; i < kN; i += 7) nanL[i] = NAN;
    infR[100] = -INFINITY;
    proc->ProcessSpectra(nanL.data(), infR.data(), kN, s);
    EXPECT_TRUE(nanL.GuardsIntact());
    EXPECT_TRUE(infR.GuardsIntact());
  }
}

TEST(CentreProcessorRobustness, InvalidLengthsLeaveTheArraysUntouched) {
  auto proc = std::make_unique<TCentreProcessor>(9u);
  tFrameSettings s = PluginDefaults();
  s.enableLifter = true;
  for (int N : {-4, 0, 1, 3, 1000, 32768}) {
    tGuardedFloats left = NoiseSpectrum(64, 41);
    tGuardedFloats right = NoiseSpectrum(64, 42);
    const std::vector<float> in = left.Copy();
    proc->ProcessSpectra(left.data(), right.data(), N, s);
    EXPECT_EQ(left.Copy(), in) << N;
    EXPECT_TRUE(left.GuardsIntact());
  }
  proc->ProcessSpectra(nullptr, nullptr, 64, s);
}

// ---------------------------------------------------------------------------
// Through the engine.

// A centred 440 Hz tone beside a 700 Hz tone as loud in the left channel only,
// at 48 kHz, Remove at the defaults. The 700 Hz tone's leakage turns the left
// phases of the 440 Hz bins by a few thousandths of a radian, so whenever one of
// those bins has its phase near +-pi, its two phases can lie either side of the
// cut. Both tones repeat every 2400 samples and the FIFO turns every 4915, so
// the frames repeat after 480 buffers: 49.2 s hold every frame this signal ever
// gives the processor.
TEST(CentreThroughTheEngine, CentredToneBesideALeftOnlyToneStaysDownInEveryFrame) {
  const float fs = 48000.0f;
  const double amplitude = 0.25;  // -12 dBFS
  os::tFpuGuard fpu;
  TAudioEngine engine(fs);
  const int N = engine.Pipeline().FrameLength();
  const int delay = engine.PathDelay();
  const int period = 480 * engine.Pipeline().FifoLength();
  static constexpr int cycle = 2400;  // samples per whole number of cycles of either tone
  const int count = delay + N + period + N;
  std::vector<float> left(count), right(count), outL(count), outR(count);
  for (int i = 0; i < count; ++i) {
    const double t = (i % cycle) / static_cast<double>(fs);
    const float centre = static_cast<float>(amplitude * std::sin(2.0 * M_PI * 440.0 * t));
    left[i] = centre + static_cast<float>(amplitude * std::sin(2.0 * M_PI * 700.0 * t));
    right[i] = centre;
  }
  const tFrameSettings s = FrameSettingsOf(tParameterValues(), fs);
  for (int pos = 0; pos < count; pos += 512) {
    const int n = std::min(512, count - pos);
    float* in[2] = {left.data() + pos, right.data() + pos};
    float* out[2] = {outL.data() + pos, outR.data() + pos};
    engine.Process(in, out, n, true, s);
  }

  // The level of a tone in frame-long stretches of output, half a frame apart,
  // Hann-windowed so that the other tone, 22 bins away, does not leak in; every
  // stretch lies past the latency and the output of the signal's first frame.
  std::vector<double> hann(N);
  double hannSum = 0.0;
  for (int i = 0; i < N; ++i) hannSum += hann[i] = 0.5 - 0.5 * std::cos(2.0 * M_PI * (i + 0.5) / N);
  auto meter = [&](double hz) {
    std::vector<double> cosine(cycle), sine(cycle);
    for (int i = 0; i < cycle; ++i) {
      cosine[i] = std::cos(2.0 * M_PI * hz * i / fs);
      sine[i] = std::sin(2.0 * M_PI * hz * i / fs);
    }
    return [&hann, hannSum, cosine, sine, N](const std::vector<float>& x, int start) {
      double re = 0.0, im = 0.0;
      for (int i = 0; i < N; ++i) {
        re += hann[i] * x[start + i] * cosine[(start + i) % cycle];
        im += hann[i] * x[start + i] * sine[(start + i) % cycle];
      }
      return 20.0 * std::log10(2.0 * std::hypot(re, im) / hannSum);
    };
  };
  const auto centreLevel = meter(440.0);
  const auto sideLevel = meter(700.0);

  // With all its bins judged centre, no stretch holds more of the centre tone
  // than about -67 dBFS; a frame that takes some of them for far apart (phases
  // either side of +-pi) leaves -58 to -37 dBFS of it.
  const double limit = -60.0;
  double loudest = -1000.0;
  int stretches = 0, loudStretches = 0;
  for (int start = delay + N; start + N <= count; start += N / 2, ++stretches) {
    const double dB = std::max(centreLevel(outL, start), centreLevel(outR, start));
    loudest = std::max(loudest, dB);
    loudStretches += dB > limit;
    ASSERT_NEAR(sideLevel(outL, start), 20.0 * std::log10(amplitude), 0.5) << start;
  }
  EXPECT_GE(stretches, period / (N / 2));
  EXPECT_EQ(loudStretches, 0) << "of " << stretches << " stretches; the loudest at " << loudest << " dBFS";
}

}  // namespace
}  // namespace quellar
