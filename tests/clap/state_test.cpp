// The saved state: a round trip gives every value back bit for bit, a later
// version's state loads what this one knows, and a damaged or short state is
// refused without changing anything.
#include <cmath>
#include <cstring>

#include "clap_fixture.h"
#include "core/parameter_table.h"

namespace claptest {
namespace {

using quellar::kParameterCount;

const std::vector<tParamChange> kSettings = {
    {0, quellar::kIsolate, 1.0},         {0, quellar::kGain, -7.25},        {0, quellar::kBassCutoff, 173.0},
    {0, quellar::kCentreWidth, 33.0},    {0, quellar::kPhaseWindow, 0.3},   {0, quellar::kEnableLifter, 1.0},
    {0, quellar::kTrackLow, 98.0},       {0, quellar::kTrackRange, 3.1},    {0, quellar::kShortNode, 0.77}};

std::vector<double> Values(const qclap::tClapInstance& fx) {
  std::vector<double> v;
  for (int i = 0; i < kParameterCount; ++i) v.push_back(fx.Value(uint32_t(i)));
  return v;
}

TEST_F(ClapTest, StateRoundTripGivesEveryValueBack) {
  auto a = New();
  a->Flush(kSettings, nullptr);
  const std::string state = a->SaveState();
  EXPECT_EQ(state.rfind("quellar-clap-state 1\n", 0), 0u) << state;
  auto b = New();
  for (const size_t piece : {size_t(1), size_t(7), size_t(100000)}) {  // streams that give a little at a time
    auto c = New();
    ASSERT_TRUE(c->LoadState(state, piece));
    EXPECT_EQ(Values(*c), Values(*a)) << piece;
  }
  EXPECT_NE(Values(*b), Values(*a));
  EXPECT_EQ(host_.dirtyMarks.load(), 0) << "loading a state does not make the session dirty";
}

// A state from a later version: lines of kinds and parameters this version does
// not know are skipped; parameters the state leaves out take their defaults.
TEST_F(ClapTest, StateOfALaterVersionLoadsWhatItKnows) {
  auto fx = New();
  fx->Flush(kSettings, nullptr);
  const std::string later =
      "quellar-clap-state 3\n"
      "gain 0.25\n"
      "stereo_tilt 0.5\n"
      "a-line-of-another-form\n"
      "isolate 1\n"
      "end\n"
      "anything after the end\n";
  ASSERT_TRUE(fx->LoadState(later));
  EXPECT_EQ(fx->Value(quellar::kGain), -10.0);
  EXPECT_EQ(fx->Value(quellar::kIsolate), 1.0);
  EXPECT_EQ(fx->Value(quellar::kBassCutoff), 100.0) << "left out: the default";
  EXPECT_EQ(fx->Value(quellar::kEnableLifter), 0.0);
}

TEST_F(ClapTest, DamagedOrShortStatesAreRefusedAndChangeNothing) {
  auto fx = New();
  fx->Flush(kSettings, nullptr);
  const std::string good = fx->SaveState();
  const std::vector<double> before = Values(*fx);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"cut in the middle", good.substr(0, good.size() / 2)},
      {"no end line", good.substr(0, good.find("end\n"))},
      {"another format", "<state version='1'/>\n"},
      {"version 0", "quellar-clap-state 0\ngain 0.25\nend\n"},
      {"no version", "quellar-clap-state \nend\n"},
      {"a value that is no number", "quellar-clap-state 1\ngain loud\nend\n"},
      {"a value with junk after it", "quellar-clap-state 1\ngain 0.25x\nend\n"},
      {"an infinite value", "quellar-clap-state 1\ngain inf\nend\n"},
      {"a line of another form in this version", "quellar-clap-state 1\ngain\nend\n"},
      {"larger than any state", "quellar-clap-state 1\n" + std::string(70000, '#') + "\nend\n"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(fx->LoadState(c.bytes)) << c.what;
    EXPECT_EQ(Values(*fx), before) << c.what;
  }
  // A stream that fails while read.
  tInputStream failing{nullptr, [](const tInputStream*, void*, uint64_t) -> int64_t { return -1; }};
  EXPECT_FALSE(fx->Extension<tPluginState>(kExtState)->load(fx->Plugin(), &failing));
  tOutputStream full{nullptr, [](const tOutputStream*, const void*, uint64_t) -> int64_t { return -1; }};
  EXPECT_FALSE(fx->Extension<tPluginState>(kExtState)->save(fx->Plugin(), &full));
  EXPECT_EQ(Values(*fx), before);
}

// The rate comes at activation: the latency of each rate, and the host told
// (during activate, on the main thread) when a re-activation changes it.
TEST_F(ClapTest, LatencyAtEveryRate) {
  const struct {
    double rate;
    uint32_t latency;
  } cases[] = {{22050, 6195}, {44100, 6195}, {48000, 6195},   {88200, 12390},
               {96000, 12390}, {176400, 24781}, {192000, 24781}};
  auto fx = New();
  const auto* latency = fx->Extension<tPluginLatency>(kExtLatency);
  EXPECT_EQ(latency->get(fx->Plugin()), 6195u) << "before activation";
  int changes = 0;
  uint32_t last = 6195;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    ASSERT_TRUE(fx->Activate(c.rate, 512));
    EXPECT_FALSE(fx->Activate(c.rate, 512)) << "already active";
    EXPECT_EQ(latency->get(fx->Plugin()), c.latency);
    changes += c.latency != last;
    last = c.latency;
    EXPECT_EQ(host_.latencyChanges.load(), changes);
    fx->Deactivate();
  }
  EXPECT_FALSE(fx->Activate(0.0, 512));
  EXPECT_FALSE(fx->Activate(std::nan(""), 512));
  EXPECT_FALSE(fx->Activate(48000, 0));
}

}  // namespace
}  // namespace claptest
