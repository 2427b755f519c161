// The bundle's description as generated from the parameter table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <limits>
#include <set>
#include <vector>
#include <string>

#include "formats/lv2/lv2_ports.h"
#include "formats/lv2/ttl_writer.h"
#include "core/parameter_units.h"
#include "core/presets.h"

using namespace quellar;
using namespace quellar::lv2;

namespace {

// A port's block in the description, found by its symbol.
std::string PortBlock(const std::string& ttl, const std::string& symbol) {
  // The closing quote is part of the search, so a symbol that is only the beginning of another one
  // does not match.
  const size_t at = ttl.find("lv2:symbol \"" + symbol + "\"");
  if (at == std::string::npos) return "";
  // Searches outwards from the symbol for brackets indented by exactly four spaces, the level of a
  // port. A unit defined inside the port is indented deeper, so its brackets do not end the block
  // early. The returned text leaves out the closing bracket.
  const size_t begin = ttl.rfind("\n    [", at), end = ttl.find("\n    ]", at);
  return begin == std::string::npos || end == std::string::npos ? "" : ttl.substr(begin, end - begin);
}

// Whole numbers keep a ".0", which makes them decimals in Turtle and not integers. The text is
// also short: 0.6f must come out as 0.6, not as the longer expansion of the float it is stored as.
TEST(LV2Description, NumbersReadBackAsTheSameFloat) {
  const struct {
    float value;
    const char* text;
  } cases[] = {{0.0f, "0.0"},         {100.0f, "100.0"}, {-20.0f, "-20.0"}, {0.6f, "0.6"},
               {32000.0f, "32000.0"}, {0.2f, "0.2"},     {1e-7f, "1e-07"},  {6195.0f, "6195.0"}};
  for (const auto& c : cases) EXPECT_EQ(TurtleNumber(c.value), c.text);
  // Values that need many digits or lie near the ends of the float range, the last being the
  // smallest normal float. Equality is exact, so a writer that drops a needed digit fails.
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
  // One past the last index is out of range and gives an empty symbol, not a read beyond the
  // table.
  EXPECT_EQ(PortSymbol(kParameterCount), "");
  EXPECT_EQ(ParameterOfPort(kPortFirstParameter), 0);
  // Ports that carry no parameter give -1; the latency port and the last audio port are the
  // neighbours on either side of the parameter range.
  EXPECT_EQ(ParameterOfPort(kPortLatency), -1);
  EXPECT_EQ(ParameterOfPort(kPortOutRight), -1);
}

// Hosts save sessions and presets under the port symbols: these are frozen, in
// port order, and every symbol of the plug-in is a valid LV2 symbol of its own.
TEST(LV2Description, PortSymbolsAreFrozenValidAndUnique) {
  // The position in this list is the parameter index, so reordering the table fails here just as
  // renaming a symbol does.
  const char* const frozen[] = {"isolate",       "gain",          "enable_centre",  "bass_cutoff",
                                "treb_cutoff",   "centre_width",  "centre_profile", "phase_window_pi",
                                "phase_profile", "enable_lifter", "track_low_hz",      "track_range_oct",
                                "node_width",    "long_nodes",    "track_node",     "short_node"};
  static_assert(std::size(frozen) == 16);
  // The argument is the largest latency to declare; it comes back as the maximum of the latency
  // port, 24781.0.
  const std::string ttl = PluginTtl(24781);
  for (size_t i = 0; i < std::size(frozen); ++i) {
    SCOPED_TRACE(frozen[i]);
    EXPECT_STREQ(kParameterTable[i].Symbol, frozen[i]);
    // Index and symbol are searched for as two adjacent lines, which ties each number to its name:
    // "isolate" has to stand directly under index 4.
    EXPECT_NE(ttl.find("lv2:index " + std::to_string(PortOfParameter(int(i))) + " ;\n        lv2:symbol \"" +
                       frozen[i] + "\" ;"),
              std::string::npos);
  }
  auto valid = [](const std::string& s) {  // [A-Za-z_][A-Za-z0-9_]*
    // Plain ASCII ranges, unlike isalpha, do not depend on the locale and are well defined for
    // negative char values, such as the bytes of a UTF-8 letter.
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (s.empty() || !letter(s[0])) return false;
    for (char c : s)
      if (!letter(c) && !(c >= '0' && c <= '9')) return false;
    return true;
  };
  // Starts with the symbols of the ports that are not parameters, so a parameter that reuses one
  // of them is reported as a duplicate too.
  std::set<std::string> seen{"in_left", "in_right", "out_left", "out_right", "latency"};
  for (int i = 0; i < kParameterCount; ++i) {
    const std::string symbol = PortSymbol(i);
    EXPECT_EQ(symbol, kParameterTable[size_t(i)].Symbol);
    EXPECT_TRUE(valid(symbol)) << "\"" << symbol << "\"";
    EXPECT_TRUE(seen.insert(symbol).second) << symbol << " twice";
  }
  // Tries the checker itself on an empty name, a leading digit, a hyphen, a space and a non-ASCII
  // letter; a checker that accepted everything would make the loop above worthless.
  for (const char* bad : {"", "2nd", "bass-cutoff", "bass cutoff", "b\xC3\xA4ss"}) EXPECT_FALSE(valid(bad)) << bad;
}

// Each parameter's port: its index, default and range in the user's unit.
TEST(LV2Description, EveryParameterIsAPortWithItsRange) {
  const std::string ttl = PluginTtl(24781);
  // The six lines are compared as one string, so their order and indentation are fixed as well as
  // their values. Changing the layout in the writer means changing this text.
  for (int i = 0; i < kParameterCount; ++i) {
    const std::string block =
        "lv2:index " + std::to_string(PortOfParameter(i)) + " ;\n        lv2:symbol \"" + PortSymbol(i) +
        "\" ;\n        lv2:name \"" + PortLabel(i) + "\" ;\n        lv2:default " +
        TurtleNumber(UserValueOf(i, kParameterTable[size_t(i)].Default)) + " ;\n        lv2:minimum " +
        TurtleNumber(UserValueOf(i, 0.0f)) + " ;\n        lv2:maximum " + TurtleNumber(UserValueOf(i, 1.0f)) + " ;\n";
    EXPECT_NE(ttl.find(block), std::string::npos) << block;
  }
  // Literal expectations for chosen ports, independent of the conversion functions. The pitch
  // points double with every octave, from 65.4 at C2 to 523.2 at C5. The phase window is a
  // multiple of pi, so pi/16 is stored as 0.0625 and the minimum 0.00390625 is pi/256.
  const struct {
    const char* symbol;
    std::vector<const char*> lines;
  } expected[] = {
      {"gain", {"lv2:default 0.0 ;", "units:unit units:db ;"}},
      {"bass_cutoff", {"lv2:default 100.0 ;", "units:unit units:hz ;", "lv2:portProperty pprops:logarithmic ;"}},
      {"treb_cutoff", {"lv2:default 32000.0 ;", "units:unit units:hz ;", "lv2:portProperty pprops:logarithmic ;"}},
      {"centre_width", {"lv2:default 10.0 ;", "lv2:maximum 50.0 ;", "units:unit units:pc ;"}},
      {"isolate",
       {"lv2:portProperty lv2:integer , lv2:enumeration ;", "[ rdfs:label \"Remove\" ; rdf:value 0.0 ]",
        "[ rdfs:label \"Isolate\" ; rdf:value 1.0 ]"}},
      {"enable_lifter", {"lv2:portProperty lv2:toggled ;"}},
      {"track_low_hz",
       {"lv2:default 184.97914 ;", "lv2:minimum 65.4 ;", "lv2:maximum 523.2 ;", "units:unit units:hz ;",
        "lv2:portProperty pprops:logarithmic ;",
        "lv2:scalePoint [ rdfs:label \"C2\" ; rdf:value 65.4 ] , [ rdfs:label \"C3\" ; rdf:value 130.8 ] , "
        "[ rdfs:label \"C4\" ; rdf:value 261.6 ] , [ rdfs:label \"C5\" ; rdf:value 523.2 ] ;"}},
      {"track_range_oct", {"lv2:default 1.75 ;", "lv2:minimum 1.0 ;", "lv2:maximum 4.0 ;", "units:unit units:oct ;"}},
      {"phase_window_pi",
       {"lv2:default 0.10881884 ;", "lv2:minimum 0.00390625 ;", "lv2:maximum 1.0 ;",
        "units:unit [\n            a units:Unit ;", "units:symbol \"\u03C0\" ;", "units:render \"%f \u03C0\" ;",
        "lv2:portProperty pprops:logarithmic ;",
        "lv2:scalePoint [ rdfs:label \"\u03C0/256\" ; rdf:value 0.00390625 ] , "
        "[ rdfs:label \"\u03C0/64\" ; rdf:value 0.015625 ] , [ rdfs:label \"\u03C0/16\" ; rdf:value 0.0625 ] , "
        "[ rdfs:label \"\u03C0/4\" ; rdf:value 0.25 ] , [ rdfs:label \"\u03C0\" ; rdf:value 1.0 ] ;"}},
      {"latency",
       {"lv2:index 20 ;", "a lv2:OutputPort , lv2:ControlPort ;", "lv2:designation lv2:latency ;", "lv2:reportsLatency",
        "lv2:maximum 24781.0 ;"}},
  };
  for (const auto& e : expected) {
    // Lines such as a default of 0.0 can occur in several ports, so each is looked for only inside
    // the block of its own port.
    const std::string block = PortBlock(ttl, e.symbol);
    ASSERT_FALSE(block.empty()) << e.symbol;
    for (const char* line : e.lines) EXPECT_NE(block.find(line), std::string::npos) << line << " in\n" << block;
  }
  // The node weights and the profiles have no unit (see tUserUnit).
  for (const char* symbol : {"long_nodes", "centre_profile", "node_width"})
    EXPECT_EQ(PortBlock(ttl, symbol).find("units:"), std::string::npos) << symbol;
}

// What the plug-in says of itself beside its ports: name, maker, licence.
TEST(LV2Description, ThePlugInsProjectLines) {
  const std::string ttl = PluginTtl(24781);
  // Keeps what stands before the port list, so that a name or licence line further down does not
  // count. The newline in the search tells lv2:port from lv2:portProperty.
  const std::string head = ttl.substr(0, ttl.find("lv2:port\n"));
  for (const char* line :
       {"a lv2:Plugin , lv2:SpatialPlugin , doap:Project ;", "doap:name \"Quellar\" ;",
        "doap:maintainer [ foaf:name \"Quellar Audio\" ] ;", "doap:license <http://opensource.org/licenses/MIT> ;"})
    EXPECT_NE(head.find(line), std::string::npos) << line << " in\n" << head;
}

// A preset's block in presets.ttl, from its subject to the final full stop.
std::string PresetBlock(const std::string& ttl, const char* name) {
  // The line break after the closing angle bracket picks the place where the preset is the
  // subject, not a mention of its URI within a line.
  const size_t at = ttl.find("<" + PresetUri(name) + ">\n");
  if (at == std::string::npos) return "";
  // A full stop counts only with a space before it and a line end after it, so the decimal points
  // in the values do not cut the block short.
  const size_t end = ttl.find(" .\n", at);
  return end == std::string::npos ? "" : ttl.substr(at, end - at);
}

// Every preset of the table, each port's value in its user unit, reading back
// (through the DSP's conversion) to the value the table stores.
TEST(LV2Description, PresetsWrittenFromTheTable) {
  const std::string ttl = PresetsTtl();
  for (const tPreset& p : Presets()) {
    SCOPED_TRACE(p.Name);
    const std::string block = PresetBlock(ttl, p.Name);
    ASSERT_FALSE(block.empty()) << ttl;
    for (const std::string& line : {std::string("a pset:Preset ;"), "lv2:appliesTo <" + std::string(kPluginUri) + "> ;",
                                   "rdfs:label \"" + std::string(p.Name) + "\" ;",
                                   "rdfs:comment \"" + std::string(p.Description) + "\" ;"})
      EXPECT_NE(block.find(line), std::string::npos) << line << " in\n" << block;
    // Latency is an output that the plug-in reports, so a preset must not set it. The block
    // includes the description text, which therefore must not contain the word either.
    EXPECT_EQ(block.find("latency"), std::string::npos);
    for (int i = 0; i < kParameterCount; ++i) {
      // The key ends right where the number begins, so strtof can start there and stops by itself
      // at the first character after the number.
      const std::string key = "[ lv2:symbol \"" + PortSymbol(i) + "\" ; pset:value ";
      const size_t at = block.find(key);
      ASSERT_NE(at, std::string::npos) << key << " in\n" << block;
      // A second entry for the same port would leave it open which value a host applies.
      EXPECT_EQ(block.find(key, at + 1), std::string::npos) << "twice: " << key;
      const float user = std::strtof(block.c_str() + at + key.size(), nullptr);
      // The written text must give back exactly the float that the conversion produced. The way
      // back to the stored value goes through a second conversion, where rounding may cost the
      // last bits, hence the tolerance of 1e-6 there.
      EXPECT_EQ(user, UserValueOf(i, p.Values[i])) << PortSymbol(i);
      EXPECT_NEAR(ValueOfUser(i, user), p.Values[i], 1e-6f) << PortSymbol(i);
    }
  }
}

// Hosts find presets through the manifest, which points to presets.ttl for their values.
TEST(LV2Description, ManifestListsEveryPreset) {
  const std::string manifest = ManifestTtl();
  for (const tPreset& p : Presets()) {
    // The entry is matched as a whole up to its full stop, so the manifest may hold only these
    // three statements under the subject; the port values stay in presets.ttl.
    const std::string entry = "<" + PresetUri(p.Name) + ">\n    a pset:Preset ;\n    lv2:appliesTo <" +
                              kPluginUri + "> ;\n    rdfs:seeAlso <presets.ttl> .\n";
    EXPECT_NE(manifest.find(entry), std::string::npos) << entry << " in\n" << manifest;
  }
  // Without this declaration the pset: names in the entries would not resolve, and a Turtle parser
  // would reject the manifest.
  EXPECT_NE(manifest.find("@prefix pset: <http://lv2plug.in/ns/ext/presets#> ."), std::string::npos);
}

}  // namespace
