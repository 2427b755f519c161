// The bundle's description as generated from the parameter table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <regex>
#include <string>

#include "platform/lv2/lv2_ports.h"
#include "platform/lv2/ttl_writer.h"
#include "shell/parameter_units.h"

using namespace quellar;
using namespace quellar::lv2;

namespace {

TEST(LV2Description, NumbersReadBackAsTheSameFloat) {
  const struct {
    float value;
    const char* text;
  } cases[] = {{0.0f, "0.0"},         {100.0f, "100.0"}, {-20.0f, "-20.0"}, {0.6f, "0.6"},
               {32000.0f, "32000.0"}, {0.2f, "0.2"},     {1e-7f, "1e-07"},  {6195.0f, "6195.0"}};
  for (const auto& c : cases) EXPECT_EQ(TurtleNumber(c.value), c.text);
  for (float v : {0.1f, 1.0f / 3.0f, 12345.678f, 3.4e38f, 1.17549435e-38f}) {
    EXPECT_EQ(std::strtof(TurtleNumber(v).c_str(), nullptr), v) << TurtleNumber(v);
  }
}

TEST(LV2Description, SymbolsAndLabelsFromTheTable) {
  const struct {
    int index;
    const char* symbol;
    const char* label;
  } cases[] = {{kIsolate, "isolate", "Isolate"},
               {kBassCutoff, "bass_cutoff", "Bass cutoff"},
               {kEnableCentre, "enable_centre", "Enable centre"},
               {kShortNode, "short_node", "Short node"}};
  for (const auto& c : cases) {
    EXPECT_EQ(PortSymbol(c.index), c.symbol);
    EXPECT_EQ(PortLabel(c.index), c.label);
  }
  EXPECT_EQ(PortSymbol(kParameterCount), "");
  EXPECT_EQ(ParameterOfPort(kPortFirstParameter), 0);
  EXPECT_EQ(ParameterOfPort(kPortLatency), -1);
  EXPECT_EQ(ParameterOfPort(kPortOutRight), -1);
}

// Each parameter's port: its index, default and range in the user's unit.
TEST(LV2Description, EveryParameterIsAPortWithItsRange) {
  const std::string ttl = PluginTtl(24781);
  for (int i = 0; i < kParameterCount; ++i) {
    const std::string block =
        "lv2:index " + std::to_string(PortOfParameter(i)) + " ;\n        lv2:symbol \"" + PortSymbol(i) +
        "\" ;\n        lv2:name \"" + PortLabel(i) + "\" ;\n        lv2:default " +
        TurtleNumber(UserValueOf(i, kParameterTable[size_t(i)].Default)) + " ;\n        lv2:minimum " +
        TurtleNumber(UserValueOf(i, 0.0f)) + " ;\n        lv2:maximum " + TurtleNumber(UserValueOf(i, 1.0f)) + " ;\n";
    EXPECT_NE(ttl.find(block), std::string::npos) << block;
  }
  const struct {
    const char* what;
    const char* pattern;
  } expected[] = {
      {"gain", "\"gain\"[^\\]]*lv2:default 0\\.0[^\\]]*units:db"},
      {"bass", "\"bass_cutoff\"[^\\]]*lv2:default 100\\.0[^\\]]*units:hz[^\\]]*pprops:logarithmic"},
      {"treble", "\"treb_cutoff\"[^\\]]*lv2:default 32000\\.0[^\\]]*units:hz[^\\]]*pprops:logarithmic"},
      {"width", "\"centre_width\"[^\\]]*lv2:default 10\\.0[^\\]]*lv2:maximum 50\\.0[^\\]]*units:pc"},
      {"mode", "\"isolate\"[^\\]]*lv2:integer , lv2:enumeration[^\\]]*\"Remove\" ; rdf:value 0\\.0"},
      {"toggle", "\"enable_lifter\"[^\\]]*lv2:toggled"},
      {"latency", "lv2:index 20 ;[^\\]]*lv2:designation lv2:latency[^\\]]*lv2:reportsLatency"},
  };
  for (const auto& e : expected) EXPECT_TRUE(std::regex_search(ttl, std::regex(e.pattern))) << e.what;
}

}  // namespace
