// The sixteen parameters as a host sets, reads, names and displays them.
#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>

#include "plugin_fixture.h"

using namespace vst2;

namespace {
// One parameter as a fresh instance reports it. The texts are compared whole, so the padding
// spaces count.
struct ParamRow {
  const char* name;
  float value;
  const char* display;
};
// The position in the table is the parameter index. Names are padded to 13 characters. The
// PhaseWindow text shows the float nearest to 0.6 with double precision digits, which is why it is
// not a plain 0.6.
const ParamRow kDefaults[16] = {
    {"Isolate      ", 0.0f, "No      "},  {"Gain         ", 0.5f, "0.5"},
    {"EnableCentre ", 1.0f, "Yes     "},  {"BassCutoff   ", 0.25f, "100"},
    {"TrebCutoff   ", 1.0f, "32000"},     {"CentreWidth  ", 0.2f, "10%"},
    {"CentreProfile", 0.6f, "0.600000"},  {"PhaseWindow  ", 0.6f, "0.600000023841858 pi"},
    {"PhaseProfile ", 0.6f, "0.600000"},  {"EnableLifter ", 0.0f, "No      "},
    {"TrackLow     ", 0.5f, "F#3 (185)"}, {"TrackRange   ", 0.25f, "Eb5 (622)"},
    {"NodeWidth    ", 0.2f, "0.200000"},  {"LongNodes    ", 0.3f, "0.300000"},
    {"TrackNode    ", 0.3f, "0.300000"},  {"ShortNode    ", 0.3f, "0.300000"},
};
}  // namespace

TEST_F(PluginTest, DefaultsNamesAndTexts) {
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fx_->ParamName(i), kDefaults[i].name);
    EXPECT_EQ(fx_->GetParameter(i), kDefaults[i].value);
    EXPECT_EQ(fx_->ParamDisplay(i), kDefaults[i].display);
    EXPECT_EQ(fx_->ParamLabel(i), "        ");
  }
  // An index past the last parameter still gets the blank label, unlike names and displays, which
  // leave the buffer alone.
  EXPECT_EQ(fx_->ParamLabel(99), "        ");
}

// The expected cutoffs follow base * 16^value: for index 3, 50 Hz gives 100 at 0.25, 800 at 1 and
// 12800 at 2, so values above 1 carry on along the curve. Index 5 shows half the value as a
// percentage; 0.01, 0.03 and 0.05 fall on 0.5, 1.5 and 2.5, and the expected 0, 2 and 2 are ties
// rounded to even.
TEST_F(PluginTest, DisplayTextsFollowTheValue) {
  struct Case {
    int index;
    float value;
    const char* display;
  } cases[] = {
      {3, 0.0f, "50"},
      {3, 1.0f, "800"},
      {4, 0.0f, "2000"},
      {4, 1.0f, "32000"},
      {3, 2.0f, "12800"},
      {5, 0.03f, "2%"},
      {5, 0.05f, "2%"},
      {5, 0.01f, "0%"},
      {10, 0.0f, "C2 (65)"},
      {10, 1.0f / 3, "C3 (131)"},
      {10, 2.0f / 3, "C4 (262)"},
      {10, 1.0f, "C5 (523)"},
      {1, 0.25f, "0.25"},
      {1, 1.0f, "1"},
      {1, 0.0001f, "9.999999"},
      {1, 0.0f, "0.000000"},
      {1, 10000000.0f, "  Huge! "},
      {1, -1000000.0f, "  Huge! "},
      {7, 1.0f, "1 pi"},
      {0, 1.0f, "Yes     "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    SCOPED_TRACE(c.value);
    fx_->SetParameter(c.index, c.value);
    EXPECT_EQ(fx_->ParamDisplay(c.index), c.display);
  }
  // The text of parameter 11 depends on parameter 10, so that one is fixed first. At 0.5 it stands
  // at F#3 (185); range 0 then shows one octave above it, F#4 (370), and each further third adds
  // another octave, up to F#7 (2960).
  fx_->SetParameter(10, 0.5f);
  const struct {
    float range;
    const char* display;
  } ranges[] = {{0.0f, "F#4 (370)"}, {1.0f / 3, "F#5 (740)"}, {2.0f / 3, "F#6 (1480)"}, {1.0f, "F#7 (2960)"}};
  for (const auto& r : ranges) {
    fx_->SetParameter(11, r.range);
    EXPECT_EQ(fx_->ParamDisplay(11), r.display);
  }
}

TEST_F(PluginTest, BooleansSwitchAboveOneHalf) {
  // The threshold itself counts as off, and reading back gives 0 or 1 rather than the value set.
  // NaN comes right after 7.0, which switched the parameter on, so reading 0 proves that NaN
  // switches it off and is not ignored.
  const struct {
    float value;
    float read;
  } cases[] = {{0.5f, 0.0f}, {0.5000001f, 1.0f}, {1.0f, 1.0f},
               {0.0f, 0.0f}, {7.0f, 1.0f},       {std::numeric_limits<float>::quiet_NaN(), 0.0f},
               {-3.0f, 0.0f}};
  for (int index : {0, 2, 9})
    for (const auto& c : cases) {
      fx_->SetParameter(index, c.value);
      EXPECT_EQ(fx_->GetParameter(index), c.read) << index << " " << c.value;
    }
}

TEST_F(PluginTest, FloatsAreStoredUnclampedAndNaNIsIgnored) {
  fx_->SetParameter(1, 1.7f);
  EXPECT_EQ(fx_->GetParameter(1), 1.7f);
  // The read after this must still see 1.7, the value from before the NaN.
  fx_->SetParameter(1, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(fx_->GetParameter(1), 1.7f);
  fx_->SetParameter(1, -4.0f);
  EXPECT_EQ(fx_->GetParameter(1), -4.0f);
}

TEST_F(PluginTest, OutOfRangeIndicesStoreNothingAndLeaveBuffers) {
  for (int index : {16, -1, 1000, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
    fx_->SetParameter(index, 0.9f);
    EXPECT_EQ(fx_->GetParameter(index), 0.0f);
    char buf[64];
    std::memset(buf, 'x', sizeof buf);
    fx_->Dispatch(effGetParamName, index, 0, buf);
    fx_->Dispatch(effGetParamDisplay, index, 0, buf);
    for (char c : buf) ASSERT_EQ(c, 'x') << index;
  }
  // The rejected writes of 0.9 must not have landed on a valid parameter either, for instance by
  // 16 wrapping round to 0.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(fx_->GetParameter(i), kDefaults[i].value) << i;
}

TEST_F(PluginTest, TextsStayBoundedForAnyValue) {
  const float extremes[] = {std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::max(),
                            1e-38f,
                            -1e-30f,
                            1e30f,
                            -7.5f,
                            123456.0f};
  for (float v : extremes)
    for (int i = 0; i < 16; ++i) {
      fx_->SetParameter(i, v);
      char buf[64];
      std::memset(buf, 'x', sizeof buf);
      fx_->Dispatch(effGetParamDisplay, i, 0, buf);
      // The terminator may sit at offset 24 at the latest, so a text takes up 25 bytes at most and
      // everything from buf[25] on must still hold the fill.
      const void* end = std::memchr(buf, 0, sizeof buf);
      ASSERT_NE(end, nullptr) << i << " " << v;
      EXPECT_LE(static_cast<const char*>(end) - buf, 24) << i << " " << v;
      for (size_t k = 25; k < sizeof buf; ++k) ASSERT_EQ(buf[k], 'x') << i << " " << v;
    }
}

TEST_F(PluginTest, NullTextPointersAreSurvived) {
  for (int32_t op : {effGetParamLabel, effGetParamDisplay, effGetParamName, effGetProgramName, effGetEffectName,
                     effGetVendorString, effGetProductString})
    EXPECT_EQ(fx_->Dispatch(op, 1, 0, nullptr), 0) << op;
}

TEST_F(PluginTest, HostFloatingPointStateIsRestored) {
  fenv_t before;
  fegetenv(&before);
  // MXCSR holds the SSE exception flags as well as the rounding and denormal modes, so comparing
  // it whole also catches flags left raised.
  const unsigned csrBefore = __builtin_ia32_stmxcsr();
  fx_->SetParameter(3, 1e30f);
  fx_->ParamDisplay(3);
  // 1e-39 is below the smallest normal float, about 1.18e-38, so the block is full of subnormals.
  tGuardedStereo in(512, 1e-39f), out(512);
  fx_->ProcessReplacing(in.Channels(), out.Channels(), 512);
  EXPECT_EQ(__builtin_ia32_stmxcsr(), csrBefore);
  fenv_t after;
  fegetenv(&after);
  // Of the x87 state only the control word is compared, not the status flags.
  EXPECT_EQ(std::memcmp(&before.__control_word, &after.__control_word, sizeof before.__control_word), 0);
}
