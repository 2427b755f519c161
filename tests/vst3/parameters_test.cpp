// The parameter list as the host reads it, and values and texts both ways.
#include <cmath>

#include "core/parameter_table.h"
#include "core/parameter_units.h"
#include "vst3_host.h"

namespace vst3test {
namespace {

using quellar::kParameterCount;
using quellar::kParameterTable;

// Each 16-bit unit is cut down to one char, so this suits ASCII text only. It stops at the
// terminator or after 128 units, the size of a VST 3 string, so an unterminated text is not read
// past its end.
std::string Utf8(const char16_t* s) {
  std::string out;
  for (int i = 0; i < 128 && s[i]; ++i) out.push_back(static_cast<char>(s[i]));
  return out;
}

// The bypass has an id well outside the table's indices, so its id and its place in the list
// differ: it is read at index kParameterCount but set and queried as 1000.
constexpr tParamId kBypass = 1000;

TEST_F(Vst3Test, SixteenTableParametersThenTheBypassLast) {
  auto fx = Create();
  IEditController* c = fx->controller;
  ASSERT_EQ(c->getParameterCount(), kParameterCount + 1);
  for (int i = 0; i < kParameterCount; ++i) {
    SCOPED_TRACE(i);
    tParameterInfo info{};
    ASSERT_EQ(c->getParameterInfo(i, info), kResultOk);
    EXPECT_EQ(info.id, static_cast<tParamId>(i)) << "ids are the table's indices";
    // Names in the table may be padded with trailing spaces, which the title shown to the host
    // must not have.
    std::string name = kParameterTable[size_t(i)].Name;
    while (name.back() == ' ') name.pop_back();
    EXPECT_EQ(Utf8(info.title), name);
    const bool isSwitch = kParameterTable[size_t(i)].Kind == quellar::tParameterKind::Switch;
    // In VST 3 a step count of 1 means two states and 0 means a continuous value.
    EXPECT_EQ(info.stepCount, isSwitch ? 1 : 0);
    EXPECT_EQ(info.defaultNormalizedValue, kParameterTable[size_t(i)].Default);
    EXPECT_EQ(info.flags, kParamCanAutomate);
    EXPECT_EQ(c->getParamNormalized(info.id), kParameterTable[size_t(i)].Default);
  }
  tParameterInfo bypass{};
  ASSERT_EQ(c->getParameterInfo(kParameterCount, bypass), kResultOk);
  EXPECT_EQ(bypass.id, kBypass);
  EXPECT_EQ(bypass.flags, kParamCanAutomate | kParamIsBypass);
  EXPECT_EQ(bypass.stepCount, 1);
  EXPECT_NE(c->getParameterInfo(kParameterCount + 1, bypass), kResultOk);
  EXPECT_NE(c->getParameterInfo(-1, bypass), kResultOk);

  // The table's ids serve as list indices here, which the loop above has shown to be the same.
  tParameterInfo info{};
  c->getParameterInfo(quellar::kBassCutoff, info);
  EXPECT_EQ(Utf8(info.units), "Hz");
  c->getParameterInfo(quellar::kGain, info);
  EXPECT_EQ(Utf8(info.units), "dB");
}

TEST_F(Vst3Test, TextsAndPlainValuesInTheEditorsUnits) {
  auto fx = Create();
  EXPECT_EQ(fx->Text(quellar::kIsolate, 1.0), "Isolate");
  EXPECT_EQ(fx->Text(quellar::kIsolate, 0.0), "Remove");
  // A switch is on above one half, so 0.7 reads as On, just as 0.9 becomes a plain 1.0 below.
  EXPECT_EQ(fx->Text(quellar::kEnableLifter, 0.7), "On");
  EXPECT_EQ(fx->Text(kBypass, 0.0), "Off");
  // The cutoff runs from 50 to 800 Hz, four octaves, on a logarithmic scale. A quarter of the way
  // is one octave up: 50 * 2 = 100.
  EXPECT_EQ(fx->Text(quellar::kBassCutoff, 0.25), "100");
  EXPECT_EQ(fx->Text(quellar::kGain, 0.5), "0");
  // Full gain is a factor of 10, which is 20 dB. The middle of the range is a factor of 1, or 0
  // dB.
  EXPECT_EQ(fx->Text(quellar::kGain, 1.0), "20");
  EXPECT_EQ(fx->Text(quellar::kTrebCutoff, 1.0), "32000");
  EXPECT_EQ(fx->Text(quellar::kCentreWidth, 0.2), "10");
  EXPECT_EQ(fx->Text(quellar::kBassCutoff, 7.0), "800") << "clamped to 0 ... 1";
  EXPECT_EQ(fx->Text(77, 0.5), "?");
  IEditController* c = fx->controller;
  EXPECT_EQ(c->normalizedParamToPlain(quellar::kTrebCutoff, 1.0), 32000.0);
  EXPECT_EQ(c->normalizedParamToPlain(quellar::kIsolate, 0.9), 1.0);
  EXPECT_EQ(c->plainParamToNormalized(quellar::kBassCutoff, 100.0), 0.25);
  // A plain value beyond the range is clamped to its end, not refused.
  EXPECT_EQ(c->plainParamToNormalized(quellar::kBassCutoff, 1e9), 1.0);
}

// Every parameter over its range: the text read back gives a value whose text is
// the same, and a plain value comes back to its normalised value.
TEST_F(Vst3Test, TextsAndPlainValuesRoundTrip) {
  auto fx = Create();
  IEditController* c = fx->controller;
  // The extra last pass stands for the bypass, which has no index in the table.
  for (int index = 0; index <= kParameterCount; ++index) {
    const tParamId id = index == kParameterCount ? kBypass : static_cast<tParamId>(index);
    // 1/64 is exact in binary, so the steps add up without rounding and the loop does reach 1.0,
    // giving 65 values.
    for (double v = 0.0; v <= 1.0; v += 1.0 / 64) {
      SCOPED_TRACE(std::to_string(index) + " at " + std::to_string(v));
      const std::string text = fx->Text(id, v);
      std::u16string wide(text.begin(), text.end());
      // Starts outside the valid range, so a call that reports success without writing a value
      // fails below.
      tParamValue back = -1.0;
      ASSERT_EQ(c->getParamValueByString(id, wide.data(), back), kResultOk) << text;
      EXPECT_EQ(fx->Text(id, back), text);
      // A switch comes back as 0 or 1, at most 0.5 away from what was set: 0.5 itself reads as off
      // and returns 0. The other parameters lose only what their text rounds away.
      EXPECT_NEAR(back, v, index == kParameterCount || quellar::IsSwitch(index) ? 0.5 : 1e-4);
      const double plain = c->normalizedParamToPlain(id, v);
      // No text lies in between here, so the tolerance is much tighter than the one above.
      EXPECT_NEAR(c->plainParamToNormalized(id, plain), quellar::IsSwitch(index) || index == kParameterCount
                                                            ? (v > 0.5 ? 1.0 : 0.0) : v, 1e-6);
    }
  }
  // Words are accepted in lower case and with spaces around them, and "no" works for a switch
  // whose own texts are Remove and Isolate. The last two are not numbers, so the gain must refuse
  // them.
  std::u16string words[] = {u"on", u" Isolate ", u"no", u"garbage", u""};
  tParamValue value = -1.0;
  EXPECT_EQ(c->getParamValueByString(quellar::kEnableCentre, words[0].data(), value), kResultOk);
  EXPECT_EQ(value, 1.0);
  EXPECT_EQ(c->getParamValueByString(quellar::kIsolate, words[1].data(), value), kResultOk);
  EXPECT_EQ(value, 1.0);
  EXPECT_EQ(c->getParamValueByString(quellar::kIsolate, words[2].data(), value), kResultOk);
  EXPECT_EQ(value, 0.0);
  EXPECT_EQ(c->getParamValueByString(quellar::kGain, words[3].data(), value), kResultFalse);
  EXPECT_EQ(c->getParamValueByString(quellar::kGain, words[4].data(), value), kResultFalse);
}

TEST_F(Vst3Test, ValuesSetThroughTheControllerReadBack) {
  auto fx = Create();
  IEditController* c = fx->controller;
  EXPECT_EQ(c->setParamNormalized(quellar::kGain, 0.75), kResultOk);
  // 0.75 is exact both as a float and as a double, so plain equality holds whichever of the two
  // stores it.
  EXPECT_EQ(c->getParamNormalized(quellar::kGain), 0.75);
  EXPECT_EQ(c->setParamNormalized(quellar::kIsolate, 0.6), kResultOk);
  EXPECT_EQ(c->getParamNormalized(quellar::kIsolate), 1.0) << "a switch reads back as 0 or 1";
  EXPECT_EQ(c->setParamNormalized(kBypass, 1.0), kResultOk);
  EXPECT_EQ(c->getParamNormalized(kBypass), 1.0);
  EXPECT_NE(c->setParamNormalized(999, 1.0), kResultOk);
  // NaN compares false with everything, so a range check or clamp can let it through. The read
  // below shows that the refused call left the old value in place.
  EXPECT_NE(c->setParamNormalized(quellar::kGain, std::nan("")), kResultOk);
  EXPECT_EQ(c->getParamNormalized(quellar::kGain), 0.75);
}

}  // namespace
}  // namespace vst3test
