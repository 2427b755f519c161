// The conversions between stored values and the units a user reads, both ways.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/parameter_units.h"

using namespace quellar;

// Every default comes back exactly: a host that starts from the user-unit
// defaults must give the instance exactly the table's values.
TEST(UserUnits, DefaultsRoundTripExactly) {
  for (int i = 0; i < kParameterCount; ++i) {
    const float stored = kParameterTable[static_cast<size_t>(i)].Default;
    EXPECT_EQ(ValueOfUser(i, UserValueOf(i, stored)), stored) << kParameterTable[static_cast<size_t>(i)].Name;
  }
}

TEST(UserUnits, KnownValuesBothWays) {
  const struct {
    int index;
    float stored;
    float user;
  } cases[] = {
      {kGain, 0.5f, 0.0f},
      {kGain, 0.0f, -20.0f},
      {kGain, 1.0f, 20.0f},
      {kGain, 0.625f, 5.0f},
      {kBassCutoff, 0.25f, 100.0f},
      {kBassCutoff, 0.0f, 50.0f},
      {kBassCutoff, 1.0f, 800.0f},
      {kBassCutoff, 0.5f, 200.0f},
      {kTrebCutoff, 1.0f, 32000.0f},
      {kTrebCutoff, 0.0f, 2000.0f},
      {kTrebCutoff, 0.75f, 16000.0f},
      {kCentreWidth, 0.2f, 10.0f},
      {kCentreWidth, 0.0f, 0.0f},
      {kCentreWidth, 1.0f, 50.0f},
      {kCentreWidth, 0.25f, 12.5f},
      {kIsolate, 1.0f, 1.0f},
      {kEnableLifter, 0.0f, 0.0f},
      {kShortNode, 0.3f, 0.3f},
      {kTrackLow, 1.0f / 3, 130.8f},
      {kTrackLow, 1.0f, 523.2f},
      {kTrackLow, 0.5f, 184.979141f},
      {kTrackRange, 0.0f, 1.0f},
      {kTrackRange, 1.0f, 4.0f},
      {kTrackRange, 1.0f / 3, 2.0f},
      {kTrackRange, 0.25f, 1.75f},
      {kPhaseWindow, 0.0f, 1.0f / 256},
      {kPhaseWindow, 0.25f, 1.0f / 64},
      {kPhaseWindow, 0.5f, 1.0f / 16},
      {kPhaseWindow, 0.75f, 0.25f},
      {kPhaseWindow, 1.0f, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(kParameterTable[static_cast<size_t>(c.index)].Name);
    EXPECT_EQ(UserValueOf(c.index, c.stored), c.user) << "stored " << c.stored;
    EXPECT_EQ(ValueOfUser(c.index, c.user), c.stored) << "user " << c.user;
  }
}

// A port's value means what the engine makes of the stored value: the engine's
// quantity from the stored value against the same from the port's unit.
TEST(UserUnits, PortsMeanWhatTheEngineUses) {
  const struct {
    int index;
    double (*engine)(const tFrameSettings&);
    double (*ofUser)(float user);
  } cases[] = {
      {kGain, [](const tFrameSettings& s) -> double { return s.outputGain; },
       [](float dB) { return std::pow(10.0, dB / 20.0); }},
      {kBassCutoff, [](const tFrameSettings& s) -> double { return s.bassHz; }, [](float hz) -> double { return hz; }},
      {kTrebCutoff, [](const tFrameSettings& s) -> double { return s.trebHz; }, [](float hz) -> double { return hz; }},
      {kCentreWidth, [](const tFrameSettings& s) -> double { return s.centreWidth; },
       [](float percent) -> double { return percent / 50.0; }},
      {kPhaseWindow, [](const tFrameSettings& s) -> double { return s.phaseWindow; },
       [](float multiple) { return 3.14159265358979 * multiple; }},
      {kTrackLow, [](const tFrameSettings& s) -> double { return s.trackLowHz; },
       [](float hz) -> double { return hz; }},
      // The highest pitch: the range's octaves above the lowest (TrackLow at its default).
      {kTrackRange, [](const tFrameSettings& s) -> double { return s.trackHighHz; },
       [](float octaves) -> double {
         return std::exp2(double(octaves)) * UserValueOf(kTrackLow, kParameterTable[kTrackLow].Default);
       }},
  };
  for (const auto& c : cases) {
    for (const float stored : {0.0f, 0.1f, 0.25f, 0.6f, 0.9f, 1.0f}) {
      tParameterValues values;
      values[c.index] = stored;
      const double engine = c.engine(FrameSettingsOf(values, 44100.0f));
      EXPECT_NEAR(c.ofUser(UserValueOf(c.index, stored)), engine, 1e-6 * engine)
          << kParameterTable[static_cast<size_t>(c.index)].Name << " at " << stored;
    }
  }
}

// Away from the exact points a round trip may be off in the last bits, never more.
TEST(UserUnits, RoundTripsStayWithinAFewUlps) {
  for (int i = 0; i < kParameterCount; ++i) {
    for (int k = 0; k <= 1000; ++k) {
      const float stored = static_cast<float>(k) / 1000.0f;
      const float back = ValueOfUser(i, UserValueOf(i, stored));
      EXPECT_NEAR(back, stored, 4 * std::numeric_limits<float>::epsilon())
          << kParameterTable[static_cast<size_t>(i)].Name << " at " << stored;
    }
  }
}

// The user ranges are the images of 0 ... 1 and grow with the stored value.
TEST(UserUnits, ConversionsAreIncreasing) {
  for (int i = 0; i < kParameterCount; ++i) {
    float previous = -std::numeric_limits<float>::infinity();
    for (int k = 0; k <= 64; ++k) {
      const float user = UserValueOf(i, static_cast<float>(k) / 64.0f);
      EXPECT_GT(user, previous) << kParameterTable[static_cast<size_t>(i)].Name << " at " << k << "/64";
      previous = user;
    }
  }
}

TEST(UserUnits, NanAndOutOfRangePassThroughTheFormulas) {
  EXPECT_TRUE(std::isnan(ValueOfUser(kBassCutoff, std::numeric_limits<float>::quiet_NaN())));
  EXPECT_TRUE(std::isnan(ValueOfUser(kGain, std::numeric_limits<float>::quiet_NaN())));
  EXPECT_EQ(ValueOfUser(kGain, 40.0f), 1.5f);  // unclamped, as the instance keeps host values
  EXPECT_EQ(ValueOfUser(kBassCutoff, 25.0f), -0.25f);
  EXPECT_EQ(ValueOfUser(kParameterCount, 3.0f), 3.0f);
}
