// The preset table: names a user types, values a host can store, and the
// pitch ranges the male and female presets say they track.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "core/pitch.h"
#include "core/presets.h"

using namespace quellar;

namespace {

// These tests walk the built-in preset table three ways: over the whole list for well-formed
// names, descriptions and values, by lookup with FindPreset, and by converting stored tracking
// values to hertz. SCOPED_TRACE adds the preset or query at hand to a failure, since the checks
// run inside loops.
TEST(Presets, OneLowerCaseWordEachWithOneLineAndStorableValues) {
  // An empty table would pass the loop below without a single check, so its size is asserted
  // first.
  ASSERT_GE(Presets().size(), 4u);
  std::set<std::string> names;
  for (const tPreset& p : Presets()) {
    SCOPED_TRACE(p.Name);
    const std::string name = p.Name, description = p.Description;
    ASSERT_FALSE(name.empty());
    for (char c : name) EXPECT_TRUE(c >= 'a' && c <= 'z') << name;
    EXPECT_TRUE(names.insert(name).second) << "twice: " << name;
    EXPECT_FALSE(description.empty());
    EXPECT_EQ(description.find_first_of("\n\r\""), std::string::npos);
    for (int i = 0; i < kParameterCount; ++i) {
      const float v = p.Values[i];
      // NaN fails here too, because both comparisons are false for it.
      EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << kParameterTable[size_t(i)].Symbol << " = " << v;
      // A switch has no middle position: 0.5 passes the range check above but fails here.
      if (IsSwitch(i)) {
        EXPECT_TRUE(v == 0.0f || v == 1.0f) << kParameterTable[size_t(i)].Symbol;
      }
    }
  }
  // The renderer lists them by these names.
  for (const char* expected : {"karaoke", "male", "female", "acappella"}) EXPECT_TRUE(names.count(expected)) << expected;
}

TEST(Presets, FoundByNameWhateverTheCase) {
  // Case is ignored but nothing else is: a missing or extra letter, a leading or trailing blank
  // and the empty query must all find nothing.
  const struct {
    const char* query;
    const char* found;  // nullptr: none
  } cases[] = {{"karaoke", "karaoke"}, {"KARAOKE", "karaoke"},  {"Female", "female"}, {"aCaPpElLa", "acappella"},
               {"", nullptr},          {"karaok", nullptr},     {"karaoke ", nullptr}, {"karaokes", nullptr},
               {" male", nullptr},     {"list", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    const tPreset* p = FindPreset(c.query);
    if (!c.found) {
      EXPECT_EQ(p, nullptr);
      continue;
    }
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->Name, c.found);
    // The result must point into the table itself, not at a copy.
    EXPECT_GE(p, Presets().data());
    EXPECT_LT(p, Presets().data() + Presets().size());
  }
}

TEST(Presets, ModesAndTheTrackedVoiceRanges) {
  const struct {
    const char* name;
    bool isolate, lifter;
    float lowHz, highHz;  // the tracked range, when the lifter is on (to 1 Hz)
  } cases[] = {{"karaoke", false, false, 0, 0},
               {"male", false, true, 65, 370},
               {"female", false, true, 165, 659},
               {"acappella", true, false, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const tPreset* p = FindPreset(c.name);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Values.On(kIsolate), c.isolate);
    EXPECT_EQ(p->Values.On(kEnableLifter), c.lifter);
    EXPECT_TRUE(p->Values.On(kEnableCentre));
    if (!c.lifter) continue;
    const float low = TrackLowToHz(p->Values[kTrackLow]);
    EXPECT_NEAR(low, c.lowHz, 1.0f);
    // The upper end is derived from the unrounded low end. With 65.4 Hz and 2.5 octaves it comes
    // to 370 Hz; starting from a rounded 65 it would be 368 and miss the 1 Hz tolerance.
    EXPECT_NEAR(TrackRangeToHz(low, p->Values[kTrackRange]), c.highHz, 1.0f);
  }
}

}  // namespace
