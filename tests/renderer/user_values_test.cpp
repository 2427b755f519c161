// --set values in the units a user reads: each form the faceplate suggests, the
// host's bare 0 ... 1, and every way a value can be refused (with the range named).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "core/parameter_table.h"
#include "core/parameter_units.h"
#include "core/parameter_texts.h"
#include "renderer/lib/user_values.h"

namespace {

struct tGood {
  const char* text;
  const char* key;  // the table's name the setting is given under
  double value;     // the host's value
};

TEST(UserValues, ReadsTheFaceplatesUnitsAndBareHostValues) {
  const double c3 = std::log2(440.0 * std::exp2(-21.0 / 12) / 65.4) / 3;  // C3, 130.81 Hz
  const tGood cases[] = {
      {"Isolate=Yes", "Isolate", 1},
      {"Isolate=no", "Isolate", 0},
      {"Mode=Isolate", "Isolate", 1},
      {"mode=REMOVE", "Isolate", 0},
      {"Isolate=1", "Isolate", 1},
      {"EnableLifter=on", "EnableLifter", 1},
      {"EnableCentre=Off", "EnableCentre", 0},
      {"Gain=+6dB", "Gain", 0.65},
      {"Gain=-20 dB", "Gain", 0},
      {"Gain=20db", "Gain", 1},
      {"Gain=0dB", "Gain", 0.5},
      {"Gain=0.75", "Gain", 0.75},  // bare: the host's value
      {"Gain=0", "Gain", 0},
      {" gain = -4.5dB ", "Gain", 0.3875},
      {"BassCutoff=100Hz", "BassCutoff", 0.25},
      {"bass_cutoff=0.2kHz", "BassCutoff", 0.5},
      {"3=800Hz", "BassCutoff", 1},
      {"TrebCutoff=8kHz", "TrebCutoff", 0.5},
      {"TrebCutoff=2000Hz", "TrebCutoff", 0},
      {"TrebCutoff=Off", "TrebCutoff", 1},
      {"CentreWidth=15%", "CentreWidth", 0.3},
      {"CentreWidth=0%", "CentreWidth", 0},
      {"PhaseWindow=0.25pi", "PhaseWindow", 0.75},
      {"PhaseWindow=pi/4", "PhaseWindow", 0.75},
      {"PhaseWindow=\xCF\x80/4", "PhaseWindow", 0.75},
      {"PhaseWindow=1/4 pi", "PhaseWindow", 0.75},
      {"PhaseWindow=pi", "PhaseWindow", 1},
      {"PhaseWindow=pi/256", "PhaseWindow", 0},
      {"PhaseWindow=0.6", "PhaseWindow", 0.6},
      {"TrackLow=C3", "TrackLow", c3},
      {"TrackLow=B#2", "TrackLow", c3},
      {"TrackLow=c3", "TrackLow", c3},
      {"TrackLow=C5", "TrackLow", 1},  // 523.25 Hz: the top of the scale, 523.2 Hz
      {"TrackLow=C2", "TrackLow", std::log2(440.0 * std::exp2(-33.0 / 12) / 65.4) / 3},
      {"TrackLow=65.4Hz", "TrackLow", 0},
      {"track_low_hz=261.6Hz", "TrackLow", 2.0 / 3},
      {"TrackRange=2oct", "TrackRange", 1.0 / 3},
      {"TrackRange=4 octaves", "TrackRange", 1},
      {"TrackRange=24st", "TrackRange", 1.0 / 3},
      {"CentreProfile=0.3", "CentreProfile", 0.3},
      {"ShortNode=1", "ShortNode", 1},
      // Keys the table does not know pass through as numbers, for another plug-in.
      {"Loudness=0.5", "Loudness", 0.5},
      {"16=2", "16", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    qhost::tParameterSetting s;
    std::string error;
    ASSERT_TRUE(qhost::ParseUserSetting(c.text, &s, &error)) << error;
    EXPECT_EQ(s.key, c.key);
    EXPECT_NEAR(s.value, c.value, 2e-4);
  }
}

struct tBad {
  const char* text;
  const char* why;       // in the message
  const char* accepted;  // the range and units the message names
};

TEST(UserValues, RefusesWhatIsOutsideTheRangeOrInAnUnknownUnitNamingWhatWouldDo) {
  const tBad cases[] = {
      {"Gain=3", "a bare number is the host's value, from 0 to 1 (for dB write 3dB)", "-20 to +20 dB (as in Gain=+6dB), or a host value from 0 to 1"},
      {"Gain=-0.1", "bare number", "-20 to +20 dB"},
      {"Gain=21", "21 is out of range", "-20 to +20 dB"},
      {"Gain=+21dB", "out of range", "-20 to +20 dB"},
      {"Gain=+6dBx", "unknown unit 'dbx'", "-20 to +20 dB"},
      {"Gain=6Hz", "unknown unit 'hz'", "dB"},
      {"Gain=", "no value", "dB"},
      {"Gain=loud", "is not a number", "dB"},
      {"Gain=nan", "is not a number", "dB"},
      {"Gain=1e99", "out of range", "dB"},
      {"Gain=0.5.5", "is not a number", "dB"},
      {"Isolate=2", "out of range", "Yes or No"},
      {"Isolate=maybe", "is not a number", "Yes or No"},
      {"Mode=Karaoke", "is not a number", "Mode takes Remove or Isolate"},
      {"EnableLifter=-1", "out of range", "Yes or No (On or Off)"},
      {"BassCutoff=120", "a bare number is the host's value, from 0 to 1 (for Hz write 120Hz)", "50 to 800 Hz"},
      {"BassCutoff=40Hz", "out of range", "50 to 800 Hz"},
      {"TrebCutoff=1kHz", "out of range", "2000 to 32000 Hz or Off"},
      {"CentreWidth=60%", "out of range", "0 to 50 %"},
      {"CentreWidth=15", "bare number", "0 to 50 %"},
      {"CentreProfile=50%", "unknown unit '%'", "a number from 0 to 1"},
      {"CentreProfile=1.5", "out of range", "a number from 0 to 1"},
      {"TrackLow=C1", "out of range", "a note from C2 to C5 or 65.4 to 523.2 Hz (as in TrackLow=C3)"},
      {"TrackLow=C#5", "out of range", "C2 to C5"},
      {"TrackLow=H3", "is not a number", "C2 to C5"},
      {"TrackRange=5oct", "out of range", "1 to 4 oct"},
      {"TrackRange=2", "bare number", "1 to 4 oct"},
      {"PhaseWindow=2pi", "out of range", "1/256 to 1 pi (as in PhaseWindow=0.25pi or PhaseWindow=pi/4)"},
      {"PhaseWindow=pi/512", "out of range", "1/256 to 1 pi"},
      {"PhaseWindow=pi/0", "is not a number", "pi"},
      {"PhaseWindow=45deg", "unknown unit 'deg'", "pi"},
      // A name the table does not know, with a value no other plug-in could take either.
      {"Width=200%", "unknown parameter 'Width'",
       "the parameters are Mode, Gain, EnableCentre, BassCutoff, "
       "TrebCutoff, CentreWidth, CentreProfile, PhaseWindow, PhaseProfile, "
       "EnableLifter, TrackLow, TrackRange, NodeWidth, LongNodes, "
       "TrackNode, ShortNode"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    qhost::tParameterSetting s;
    std::string error;
    ASSERT_FALSE(qhost::ParseUserSetting(c.text, &s, &error)) << s.value;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_EQ(error.rfind(std::string("--set ") + c.text + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
    EXPECT_NE(error.find(c.accepted), std::string::npos) << error;
  }
}

// Every parameter with a unit takes the values its own scale shows, ends included,
// written as the unit's number: a new row in the table needs nothing in the parser.
TEST(UserValues, EveryParameterTakesItsOwnScaleInItsUnit) {
  const char* units[] = {"", "dB", "", "Hz", "Hz", "%", "", "pi", "", "", "Hz", "oct", "", "", "", ""};
  static_assert(std::size(units) == quellar::kParameterCount);
  for (int i = 0; i < quellar::kParameterCount; ++i) {
    if (!*units[i]) continue;
    for (float v : {0.0f, 0.3f, 0.5f, 1.0f}) {
      char text[64];
      std::snprintf(text, sizeof text, "%d=%.9g%s", i, static_cast<double>(quellar::UserValueOf(i, v)), units[i]);
      SCOPED_TRACE(text);
      qhost::tParameterSetting s;
      std::string error;
      ASSERT_TRUE(qhost::ParseUserSetting(text, &s, &error)) << error;
      EXPECT_NEAR(s.value, v, 1e-5);
    }
  }
}

// The note names the plug-in shows for TrackLow read back as the same pitch.
TEST(UserValues, NoteNamesAsThePluginShowsThemReadBack) {
  for (int semitone = 0; semitone <= 36; ++semitone) {
    const double hz = 440.0 * std::exp2((semitone - 33) / 12.0);  // C2 ... C5
    const std::string name = quellar::HzToNoteName(static_cast<float>(hz));
    SCOPED_TRACE(name);
    double back = 0;
    ASSERT_TRUE(qhost::NoteNameToHz(name, &back));
    EXPECT_NEAR(back, hz, 1e-9 * hz);
  }
  double a = 0, b = 0;
  ASSERT_TRUE(qhost::NoteNameToHz("Db3", &a));
  ASSERT_TRUE(
      qhost::NoteNameToHz("C\xE2\x99\xAF"
                          "3",
                          &b));  // C♯3
  EXPECT_DOUBLE_EQ(a, b);
  for (const char* bad : {"", "C", "#3", "C#", "Cx3", "C3.5", "C10", "Z3", "C 3"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(qhost::NoteNameToHz(bad, &a));
  }
}

}  // namespace
