// The sixteen parameters as a CLAP host sees them: ids, names, ranges and
// defaults in the units a user reads, flags, texts that read back, and values
// that reach the instance through flush and process.
#include <cmath>
#include <cstring>

#include "clap_fixture.h"
#include "core/parameter_table.h"
#include "core/parameter_units.h"

namespace claptest {
namespace {

using quellar::kParameterCount;
using quellar::kParameterTable;

// Follows the parameters through the host's interface: first their descriptions, then the
// conversion between value and text, then values sent as events and read back. The expected
// numbers are written out in user units here, not computed from the table, so a changed range or
// default shows up as a failure. Each test makes its own instance, so values set in one don't
// reach another.
TEST_F(ClapTest, EveryParameterWithItsIdRangeDefaultAndFlags) {
  auto fx = New();
  const auto* params = fx->Extension<tPluginParams>(kExtParams);
  ASSERT_EQ(params->count(fx->Plugin()), static_cast<uint32_t>(kParameterCount));
  tParamInfo info{};
  EXPECT_FALSE(params->getInfo(fx->Plugin(), kParameterCount, &info));
  // The defaults are the stored 0 to 1 values put through each unit's scale. BassCutoff 0.25 gives
  // 50 * 2^(4 * 0.25) = 100 Hz, CentreWidth 0.2 gives 10 %, and PhaseWindow 0.6 gives 2^(-0.4 *
  // 8), about 0.109, counted in units of pi. TrackLow spans three octaves, so 0.5 lies 1.5 octaves
  // above 65.4 Hz.
  struct tRange {
    double min, max, def;
  };
  // In the units the editor shows.
  const tRange ranges[kParameterCount] = {
      {0, 1, 0},      {-20, 20, 0},         {0, 1, 1},        {50, 800, 100},         {2000, 32000, 32000},
      {0, 50, 10},    {0, 1, 0.6},          {1.0 / 256, 1, std::exp2(-0.4 * 8)}, {0, 1, 0.6},
      {0, 1, 0},      {65.4, 523.2, 65.4 * std::exp2(1.5)}, {1, 4, 1.75}, {0, 1, 0.2}, {0, 1, 0.3},
      {0, 1, 0.3},    {0, 1, 0.3}};
  for (int i = 0; i < kParameterCount; ++i) {
    SCOPED_TRACE(kParameterTable[size_t(i)].Symbol);
    ASSERT_TRUE(params->getInfo(fx->Plugin(), uint32_t(i), &info));
    EXPECT_EQ(info.id, uint32_t(i)) << "ids are the table's indices, stable as the VST 2 ones";
    // The table's name is cut to the reported length before comparing, so trailing padding in the
    // table does no harm; the next check makes sure none of it reaches the host.
    EXPECT_EQ(std::string(info.name), std::string(kParameterTable[size_t(i)].Name).substr(0, std::strlen(info.name)));
    EXPECT_EQ(info.name[std::strlen(info.name) - 1] == ' ', false) << "no padding";
    // The tolerance scales with the upper end of the range: 0.002 for Gain, 3.2 Hz for TrebCutoff.
    EXPECT_NEAR(info.minValue, ranges[i].min, 1e-4 * std::fabs(ranges[i].max));
    EXPECT_NEAR(info.maxValue, ranges[i].max, 1e-4 * std::fabs(ranges[i].max));
    EXPECT_NEAR(info.defaultValue, ranges[i].def, 1e-4 * std::fabs(ranges[i].max));
    // Nothing has been set yet, so a new instance must report exactly the default it advertises.
    EXPECT_EQ(fx->Value(info.id), info.defaultValue);
    EXPECT_TRUE(info.flags & kParamIsAutomatable);
    const bool isSwitch = quellar::IsSwitch(i);
    EXPECT_EQ(bool(info.flags & kParamIsStepped), isSwitch);
    EXPECT_EQ(bool(info.flags & kParamIsEnum), isSwitch);
  }
  double v = 0;
  EXPECT_FALSE(params->getValue(fx->Plugin(), kParameterCount, &v));
}

// Every parameter at values across its range: the text reads back as a value
// whose text is the same, and a typed plain number is taken in the unit.
TEST_F(ClapTest, TextsReadBackForEveryParameter) {
  auto fx = New();
  const auto* params = fx->Extension<tPluginParams>(kExtParams);
  for (int i = 0; i < kParameterCount; ++i) {
    SCOPED_TRACE(kParameterTable[size_t(i)].Symbol);
    tParamInfo info{};
    params->getInfo(fx->Plugin(), uint32_t(i), &info);
    // Nine evenly spaced values including both ends; for Gain these are -20, -15 and so on up to
    // +20 dB.
    for (int k = 0; k <= 8; ++k) {
      const double value = info.minValue + (info.maxValue - info.minValue) * k / 8.0;
      const std::string text = fx->Text(info.id, value);
      ASSERT_FALSE(text.empty());
      // Starts far outside every range, so a call that reports success without writing a value
      // fails the comparison below.
      double back = -1e300;
      ASSERT_TRUE(params->textToValue(fx->Plugin(), info.id, text.c_str(), &back)) << text;
      // Texts are compared first because a text may round the value; reading it back must settle
      // on the same text.
      EXPECT_EQ(fx->Text(info.id, back), text) << value;
      // The rounding may cost 1 % of the range, 0.4 dB for Gain. A switch has only two texts, so a
      // value halfway between them may move by half the range.
      EXPECT_NEAR(back, value, (info.maxValue - info.minValue) * (quellar::IsSwitch(i) ? 0.5 : 0.01)) << text;
    }
    double back = 0;
    EXPECT_FALSE(params->textToValue(fx->Plugin(), info.id, "loud", &back));
    EXPECT_FALSE(params->textToValue(fx->Plugin(), info.id, "", &back));
    // A number beyond the range is still accepted, unlike text that is no number.
    EXPECT_TRUE(params->textToValue(fx->Plugin(), info.id, "1e9", &back));
    EXPECT_EQ(back, info.maxValue) << "clamped to the range";
  }
  const struct {
    int index;
    const char* text;
    double value;
  } typed[] = {{quellar::kIsolate, "isolate", 1}, {quellar::kIsolate, "Remove", 0}, {quellar::kEnableLifter, "on", 1},
               {quellar::kGain, "-6", -6},        {quellar::kGain, "+3.5 dB", 3.5}, {quellar::kBassCutoff, "200 Hz", 200},
               {quellar::kTrackLow, "A3 (220)", 220}, {quellar::kTrackLow, "110", 110}, {quellar::kTrackRange, "2", 2},
               {quellar::kCentreWidth, "12.5%", 12.5}};
  for (const auto& t : typed) {
    double back = 0;
    EXPECT_TRUE(params->textToValue(fx->Plugin(), uint32_t(t.index), t.text, &back)) << t.text;
    EXPECT_DOUBLE_EQ(back, t.value) << t.text;
  }
  EXPECT_EQ(fx->Text(quellar::kGain, 0.0), "0 dB");
  EXPECT_EQ(fx->Text(quellar::kTrackLow, 220.0), "A3 (220)");
  // Room for three characters and the terminating zero, so the text has to be shortened and the
  // call must still succeed.
  char small[4];
  EXPECT_TRUE(params->valueToText(fx->Plugin(), quellar::kBassCutoff, 200.0, small, sizeof small));
  EXPECT_STREQ(small, "200") << "cut to the host's buffer";
  EXPECT_FALSE(params->valueToText(fx->Plugin(), kParameterCount, 0.0, small, sizeof small));
}

// Values sent while not processing (flush) and inside blocks reach the instance
// in their units and read back exactly; events the plug-in has no use for are ignored.
TEST_F(ClapTest, ValuesArriveThroughFlushAndProcess) {
  auto fx = New();
  // One batch mixes valid changes with an unknown id and a NaN, so the checks below also show that
  // the bad events don't stop the good ones.
  fx->Flush({{0, quellar::kGain, -6.0}, {0, quellar::kIsolate, 1.0}, {0, quellar::kTrackLow, 220.0},
             {0, 99, 1.0}, {0, quellar::kCentreWidth, std::nan("")}},
            nullptr);
  EXPECT_EQ(fx->Value(quellar::kGain), -6.0);
  EXPECT_EQ(fx->Value(quellar::kIsolate), 1.0);
  // Compared as a float with a little slack, while the other values sent here must come back
  // exactly.
  EXPECT_FLOAT_EQ(float(fx->Value(quellar::kTrackLow)), 220.0f);
  EXPECT_EQ(fx->Value(quellar::kCentreWidth), 10.0) << "a NaN changes nothing";

  ASSERT_TRUE(fx->Activate(48000, 256));
  ASSERT_TRUE(fx->StartProcessing());
  std::vector<float> l(256), r(256);
  float* io[2] = {l.data(), r.data()};
  // The same buffers serve as input and output, so the block runs in place. Isolate was set to 1
  // by the flush above, so reading 0 afterwards proves that the later event in the block arrived
  // too.
  EXPECT_EQ(fx->Process(io, io, 256, {{0, quellar::kBassCutoff, 200.0}, {100, quellar::kIsolate, 0.0}}),
            kProcessContinue);
  EXPECT_EQ(fx->Value(quellar::kBassCutoff), 200.0);
  EXPECT_EQ(fx->Value(quellar::kIsolate), 0.0);
  EXPECT_EQ(host_.rescans.load(), 0) << "host changes are not echoed";
}

}  // namespace
}  // namespace claptest
