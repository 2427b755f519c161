// lv2info, from lilv, reads the installed bundle as any lilv host does: the ports,
// their ranges, properties and units, the latency port and the presets.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "formats/lv2/lv2_ports.h"
#include "core/parameter_units.h"
#include "core/presets.h"
#include "tests/renderer/support/tool_runner.h"

using namespace quellar;

namespace {

// lv2info's text, one block per port ("Port 7:" up to the next port).
std::map<int, std::string> PortBlocks(const std::string& text) {
  std::map<int, std::string> blocks;
  // The newline and tab tie the match to a port heading at the start of a line, not to the word
  // inside other text.
  size_t at = text.find("\n\tPort ");
  while (at != std::string::npos) {
    // Searching from at + 1 steps past the current heading, which would otherwise be found again.
    // The last block has no successor and runs to the end of the text.
    const size_t next = text.find("\n\tPort ", at + 1);
    const std::string block = text.substr(at, next == std::string::npos ? std::string::npos : next - at);
    // Skips the seven characters of newline, tab, "Port" and space; stoi then reads the digits and
    // stops at the colon, so "Port 7:" gives key 7.
    blocks[std::stoi(block.substr(7))] = block;
    at = next;
  }
  return blocks;
}

// The Turtle dump (lv2info -p), one block per port (outermost brackets, scale
// points nested inside), keyed by symbol.
std::map<std::string, std::string> TurtlePorts(const std::string& ttl) {
  std::map<std::string, std::string> ports;
  int depth = 0;
  size_t from = 0;
  for (size_t i = 0; i < ttl.size(); ++i) {
    // The depth rises only on an opening bracket, and only the one met at depth 0 marks the start
    // of a block. For "[ a [ b ] c ]" the depth goes 1, 2, 1, 0, so the inner pair stays part of
    // the outer block.
    if (ttl[i] == '[' && depth++ == 0) from = i;
    // The order of the conditions matters: the depth is lowered only when the character is a
    // closing bracket. Every bracket character counts, even inside a quoted string, so the dump
    // has to balance them.
    if (ttl[i] != ']' || --depth != 0) continue;
    const std::string block = ttl.substr(from, i - from);
    const size_t s = block.find("lv2:symbol \"");
    // The offset 12 is the length of the searched text with its opening quote, so the key is what
    // stands between the quotes. Outermost brackets without a symbol are not ports and are
    // dropped.
    if (s != std::string::npos) ports[block.substr(s + 12, block.find('"', s + 12) - s - 12)] = block;
  }
  return ports;
}

// Six decimals, as lv2info prints its ranges, so expected and printed numbers can be compared as
// text. Even the largest float, with 39 digits before the point, fits the buffer.
std::string Fixed(float v) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(v));
  return text;
}

class Lv2Info : public ::testing::Test {
 protected:
  void SetUp() override {
    // lv2info runs twice for each test, once for its readable listing and once for the Turtle. A
    // failed assertion here keeps the test body from running on empty text.
    const auto run = tooltest::Run(QUELLAR_LV2INFO, {lv2::kPluginUri});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    text_ = run.out;
    // With -p it writes the Turtle it read (where the units are) instead.
    const auto dump = tooltest::Run(QUELLAR_LV2INFO, {"-p", dir_ / "dump.ttl", lv2::kPluginUri});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    turtle_ = tooltest::ReadBytes(dir_ / "dump.ttl");
  }
  tooltest::tTempDir dir_;
  std::string text_, turtle_;
};

TEST_F(Lv2Info, EveryParameterWithTheTablesRange) {
  const auto blocks = PortBlocks(text_);
  // Checked before the lookups, because at() throws for a port that is not there. The count
  // includes the audio ports and the latency port as well as the parameters.
  ASSERT_EQ(blocks.size(), size_t(lv2::kPortCount)) << text_;
  for (int i = 0; i < kParameterCount; ++i) {
    const std::string& b = blocks.at(int(lv2::PortOfParameter(i)));
    SCOPED_TRACE(b);
    EXPECT_NE(b.find("#InputPort"), std::string::npos);
    EXPECT_NE(b.find("#ControlPort"), std::string::npos);
    EXPECT_NE(b.find("Symbol:      " + lv2::PortSymbol(i) + "\n"), std::string::npos);
    // Stored values run from 0 to 1, so converting the two ends gives the port's limits: -20 and
    // 20 for gain, 50 and 800 for the bass cutoff. The newline after the number makes the whole
    // rest of the line match.
    EXPECT_NE(b.find("Minimum:     " + Fixed(UserValueOf(i, 0.0f)) + "\n"), std::string::npos);
    EXPECT_NE(b.find("Maximum:     " + Fixed(UserValueOf(i, 1.0f)) + "\n"), std::string::npos);
    EXPECT_NE(b.find("Default:     " + Fixed(UserValueOf(i, kParameterTable[size_t(i)].Default)) + "\n"),
              std::string::npos);
  }
}

TEST_F(Lv2Info, UnitsPropertiesAndScalePointsAsAUserReadsThem) {
  const auto blocks = PortBlocks(text_);
  const auto turtle = TurtlePorts(turtle_);
  // These numbers are written out, whereas the test above takes its expectations from UserValueOf
  // and would follow a change in that conversion. 65.400002 is simply 65.4 as the nearest float,
  // printed with six decimals. A symbol appears twice where two properties or scale points are
  // looked for.
  const struct {
    const char* symbol;
    int port;
    const char* range;  // minimum, maximum and default as lv2info prints them
    const char* unit;   // in the Turtle dump; "" for none
    const char* shown;  // a property or scale point in lv2info's text
  } cases[] = {
      {"isolate", 4, "0.000000 1.000000 0.000000", "", "0.0 = \"Remove\""},
      {"isolate", 4, "0.000000 1.000000 0.000000", "", "#enumeration"},
      {"gain", 5, "-20.000000 20.000000 0.000000", "units#db", "0.0 = \"0 dB\""},
      {"enable_centre", 6, "0.000000 1.000000 1.000000", "", "#toggled"},
      {"bass_cutoff", 7, "50.000000 800.000000 100.000000", "units#hz", "port-props#logarithmic"},
      {"treb_cutoff", 8, "2000.000000 32000.000000 32000.000000", "units#hz", "port-props#logarithmic"},
      {"centre_width", 9, "0.000000 50.000000 10.000000", "units#pc", "Name:        Centre width"},
      {"phase_window_pi", 11, "0.003906 1.000000 0.108819", "units#Unit", "0.25 = \"\u03C0/4\""},
      {"phase_window_pi", 11, "0.003906 1.000000 0.108819", "units#render> \"%f \u03C0\"", "port-props#logarithmic"},
      {"track_low_hz", 14, "65.400002 523.200012 184.979141", "units#hz", "130.8 = \"C3\""},
      {"track_low_hz", 14, "65.400002 523.200012 184.979141", "units#hz", "port-props#logarithmic"},
      {"track_range_oct", 15, "1.000000 4.000000 1.750000", "units#oct", "Name:        Track range"},
      {"long_nodes", 17, "0.000000 1.000000 0.300000", "", "Name:        Long nodes"},
      {"enable_lifter", 13, "0.000000 1.000000 0.000000", "", "#toggled"},
      {"short_node", 19, "0.000000 1.000000 0.300000", "", "Name:        Short node"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    const std::string& b = blocks.at(c.port);
    EXPECT_NE(b.find(std::string("Symbol:      ") + c.symbol + "\n"), std::string::npos) << b;
    char range[3][32];
    // The width of 31 leaves room for the terminator in each 32-byte field, and a result of 3
    // proves that all three numbers were read.
    ASSERT_EQ(std::sscanf(c.range, "%31s %31s %31s", range[0], range[1], range[2]), 3);
    EXPECT_NE(b.find(std::string("Minimum:     ") + range[0]), std::string::npos) << b;
    EXPECT_NE(b.find(std::string("Maximum:     ") + range[1]), std::string::npos) << b;
    EXPECT_NE(b.find(std::string("Default:     ") + range[2]), std::string::npos) << b;
    EXPECT_NE(b.find(c.shown), std::string::npos) << b;
    ASSERT_TRUE(turtle.count(c.symbol)) << turtle_;
    // Letter case matters here: units#unit is the property that links a port to its unit, while
    // units#Unit in the phase window's row is the class of a unit defined in place. A port without
    // a unit must not have the property at all.
    if (*c.unit)
      EXPECT_NE(turtle.at(c.symbol).find(c.unit), std::string::npos) << turtle.at(c.symbol);
    else
      EXPECT_EQ(turtle.at(c.symbol).find("units#unit"), std::string::npos) << turtle.at(c.symbol);
  }
}

TEST_F(Lv2Info, AudioPortsAndTheLatencyPort) {
  // Port 20 follows from the layout: four audio ports at 0 to 3, sixteen parameters at 4 to 19,
  // then the latency. Adding a parameter moves it.
  EXPECT_NE(text_.find("Has latency:       yes, reported by port 20\n"), std::string::npos) << text_;
  EXPECT_NE(text_.find("#X11UI"), std::string::npos) << text_;
  EXPECT_NE(text_.find("#hardRTCapable"), std::string::npos) << text_;
  EXPECT_NE(turtle_.find(std::string("doap:license <") + lv2::kLicenseUri + ">"), std::string::npos) << turtle_;
  const auto blocks = PortBlocks(text_);
  const struct {
    int port;
    const char* symbol;
    const char* type;
    const char* direction;
  } cases[] = {{0, "in_left", "#AudioPort", "#InputPort"},
               {1, "in_right", "#AudioPort", "#InputPort"},
               {2, "out_left", "#AudioPort", "#OutputPort"},
               {3, "out_right", "#AudioPort", "#OutputPort"},
               {20, "latency", "#ControlPort", "#OutputPort"}};
  for (const auto& c : cases) {
    const std::string& b = blocks.at(c.port);
    EXPECT_NE(b.find(std::string("Symbol:      ") + c.symbol + "\n"), std::string::npos) << b;
    EXPECT_NE(b.find(c.type), std::string::npos) << b;
    EXPECT_NE(b.find(c.direction), std::string::npos) << b;
  }
  const std::string& latency = blocks.at(20);
  // The latency port is marked in two ways, by the reportsLatency property in the listing and by
  // its designation in the Turtle, and both are required.
  EXPECT_NE(latency.find("#reportsLatency"), std::string::npos) << latency;
  EXPECT_NE(TurtlePorts(turtle_).at("latency").find("lv2:designation lv2:latency"), std::string::npos);
}

// The presets a host offers, by label, from the manifest and presets.ttl.
TEST_F(Lv2Info, ListsEveryPresetByItsName) {
  const size_t at = text_.find("\tPresets:");
  ASSERT_NE(at, std::string::npos) << text_;
  // Cutting the text at the heading keeps a name that occurs earlier from counting as a listed
  // preset. The newline in the search rejects a longer name that merely begins with the wanted
  // one.
  const std::string listed = text_.substr(at);
  for (const tPreset& p : Presets())
    EXPECT_NE(listed.find(std::string(" ") + p.Name + "\n"), std::string::npos) << p.Name << " in\n" << listed;
}

}  // namespace
