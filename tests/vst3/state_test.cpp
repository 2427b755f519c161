// The state: round trip between instances, a newer version's state, and damaged
// states refused without any change.
#include <cstring>

#include "core/parameter_table.h"
#include "vst3_host.h"

namespace vst3test {
namespace {

using quellar::kParameterCount;
using quellar::kParameterTable;

// Lies outside the range that loops over kParameterCount cover, so the tests set, read and expect
// it separately.
constexpr tParamId kBypass = 1000;

// Least significant byte first whatever the machine's own order: 0x01020304 goes out as 04 03 02
// 01.
void PutU32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
// Length byte, symbol without terminator, then the float's bit pattern: "gain" takes 1 + 4 + 4 = 9
// bytes. The length is one byte, so a symbol must stay under 256 characters.
void PutEntry(std::vector<uint8_t>& b, const std::string& symbol, float value) {
  b.push_back(uint8_t(symbol.size()));
  b.insert(b.end(), symbol.begin(), symbol.end());
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  PutU32(b, bits);
}
// Twelve bytes. The count is written as given and not tied to the entries that follow, which lets
// a test claim more than it supplies.
std::vector<uint8_t> Header(uint32_t version, uint32_t count) {
  std::vector<uint8_t> b{'Q', 'L', 'V', '3'};
  PutU32(b, version);
  PutU32(b, count);
  return b;
}

// Bypass comes last, so a hand-built list to compare with must append it after the table's
// parameters.
std::vector<double> Values(tInstance& fx) {
  std::vector<double> v;
  for (int i = 0; i < kParameterCount; ++i) v.push_back(fx.controller->getParamNormalized(tParamId(i)));
  v.push_back(fx.controller->getParamNormalized(kBypass));
  return v;
}

TEST_F(Vst3Test, StateRoundTripsBetweenInstances) {
  auto a = Create();
  // Neighbours get clearly different values, so swapped entries would show: 0, 7/15, 14/15, 5/15
  // for the first four.
  for (int i = 0; i < kParameterCount; ++i) a->controller->setParamNormalized(tParamId(i), (i * 7 % 16) / 15.0);
  a->controller->setParamNormalized(kBypass, 1.0);
  const std::vector<uint8_t> state = a->State();
  auto b = Create();
  ASSERT_EQ(b->Load(state), kResultOk);
  EXPECT_EQ(Values(*b), Values(*a));
  EXPECT_EQ(b->State(), state);
  // The controller side is handed the same stream; it loads the same.
  auto c = Create();
  tMemoryStream s(state);
  EXPECT_EQ(c->controller->setComponentState(&s), kResultOk);
  EXPECT_EQ(Values(*c), Values(*a));
  tMemoryStream own;
  EXPECT_EQ(c->controller->getControllerState(&own), kResultOk);
  EXPECT_TRUE(own.bytes.empty()) << "the controller has no state of its own";
}

TEST_F(Vst3Test, NewerStateLoadsWhatThisVersionKnows) {
  auto fx = Create();
  std::vector<uint8_t> b = Header(7, 4);
  PutEntry(b, "from_the_future", 0.9f);
  PutEntry(b, "gain", 0.8f);
  PutEntry(b, "isolate", 1.0f);
  PutEntry(b, "bypass", 1.0f);
  b.insert(b.end(), {1, 2, 3, 4, 5});  // a later version's trailing section
  ASSERT_EQ(fx->Load(b), kResultOk);
  std::vector<double> want;
  for (int i = 0; i < kParameterCount; ++i) want.push_back(kParameterTable[size_t(i)].Default);
  // The float literal matters: a state carries floats, and 0.8f widened to double is not equal to
  // 0.8.
  want[quellar::kGain] = 0.8f;
  want[quellar::kIsolate] = 1.0;
  want.push_back(1.0);
  EXPECT_EQ(Values(*fx), want) << "unknown symbols skipped, missing ones keep their values";
}

TEST_F(Vst3Test, DamagedStatesAreRefusedWithoutChange) {
  auto fx = Create();
  fx->controller->setParamNormalized(quellar::kGain, 0.3);
  const std::vector<double> before = Values(*fx);
  const std::vector<uint8_t> good = fx->State();

  std::vector<std::pair<std::string, std::vector<uint8_t>>> damaged;
  // In the layout of Header(), these end before the tag, inside it, before the count, one byte
  // short of the count, after the first entry's length byte, and one byte before the end.
  for (size_t cut : {size_t(0), size_t(3), size_t(8), size_t(11), size_t(13), good.size() - 1})
    damaged.emplace_back("cut at " + std::to_string(cut), std::vector<uint8_t>(good.begin(), good.begin() + long(cut)));
  auto tag = good;
  tag[0] = 'X';
  damaged.emplace_back("wrong tag", tag);
  auto version = Header(0, 1);
  PutEntry(version, "gain", 0.9f);
  damaged.emplace_back("version 0", version);
  auto huge = Header(1, 0xFFFFFFFFu);
  PutEntry(huge, "gain", 0.9f);
  damaged.emplace_back("absurd count", huge);
  auto nan = Header(1, 2);
  // The valid entry comes first on purpose: a loader that applied entries while still reading
  // would leave the gain at 0.9 and fail the comparison below.
  PutEntry(nan, "gain", 0.9f);
  PutEntry(nan, "isolate", std::nanf(""));
  damaged.emplace_back("NaN after a good entry", nan);
  auto empty = Header(1, 1);
  PutEntry(empty, "", 0.9f);
  damaged.emplace_back("empty symbol", empty);

  // One instance takes the whole series, so the values must survive each refusal, not just the
  // first.
  for (const auto& [what, bytes] : damaged) {
    SCOPED_TRACE(what);
    EXPECT_NE(fx->Load(bytes), kResultOk);
    EXPECT_EQ(Values(*fx), before);
  }
  EXPECT_NE(fx->component->setComponentStateOf(nullptr), kResultOk);
}

}  // namespace
}  // namespace vst3test
