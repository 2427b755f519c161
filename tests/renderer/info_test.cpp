// quellar-render --info shows each value as --set takes it, so that a printed name and
// value pasted back as --set NAME=VALUE give the same host value; --version names the
// tool and its version.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/parameter_table.h"
#include "support/tool_runner.h"

namespace {

// Fields stay as printed text, so the tests compare the exact characters rather than rounded
// numbers.
struct tRow {
  std::string index, name, value, host, display;
};

// The parameter table of --info's output: the header, then a row per parameter.
std::vector<tRow> ParameterRows(const std::string& out) {
  std::vector<tRow> rows;
  std::istringstream lines(out);
  bool table = false;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    tRow r;
    in >> r.index >> r.name >> r.value >> r.host;
    // The display text is the rest of the line and may hold spaces; the four fields before it are
    // single words.
    std::getline(in >> std::ws, r.display);
    // Testing the flag before updating it keeps the header row out. Each later line counts as a
    // row, so text after the table would upset the row count that Info checks.
    if (table) rows.push_back(r);
    table |= r.index == "#";
  }
  return rows;
}

std::vector<tRow> Info(const std::vector<std::string>& settings) {
  std::vector<std::string> args{"--info"};
  // Settings keep their order on the command line, so a repeated name reaches the tool twice, the
  // later one last.
  for (const auto& s : settings) args.insert(args.end(), {"--set", s});
  const auto run = tooltest::Run(QUELLAR_RENDER_PATH, args);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("#  Name"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Label"), std::string::npos) << run.out;
  const auto rows = ParameterRows(run.out);
  EXPECT_EQ(rows.size(), static_cast<size_t>(quellar::kParameterCount)) << run.out;
  return rows;
}

TEST(RenderInfo, ShowsValuesInTheUnitsSetTakes) {
  // Gain is given twice and the later -4.5dB must win. On its scale of -20 to +20 dB that is (-4.5
  // + 20) / 40 = 0.3875.
  const auto rows =
      Info({"Mode=Isolate", "Gain=+6dB", "BassCutoff=120Hz", "TrebCutoff=Off", "CentreWidth=15%", "PhaseWindow=pi/4",
            "TrackLow=65.4Hz", "TrackRange=2oct", "CentreProfile=0.3", "Gain=-4.5dB"});
  ASSERT_EQ(rows.size(), static_cast<size_t>(quellar::kParameterCount));
  const struct {
    int index;
    // A null host skips that comparison; 2oct on the scale of 1 to 4 octaves is (2 - 1) / 3, which
    // has no finite decimal.
    const char *value, *host;
  } expected[] = {
      {quellar::kIsolate, "Yes", "1"},           {quellar::kGain, "-4.5dB", "0.3875"},
      {quellar::kEnableLifter, "No", "0"},       {quellar::kBassCutoff, "120Hz", nullptr},
      {quellar::kTrebCutoff, "32000Hz", "1"},    {quellar::kCentreWidth, "15%", "0.3"},
      {quellar::kPhaseWindow, "0.25pi", "0.75"}, {quellar::kTrackLow, "65.4Hz", "0"},
      {quellar::kTrackRange, "2oct", nullptr},   {quellar::kCentreProfile, "0.3", "0.3"},
  };
  for (const auto& e : expected) {
    const tRow& r = rows[static_cast<size_t>(e.index)];
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.value, e.value);
    if (e.host) {
      EXPECT_EQ(r.host, e.host);
    }
  }
  EXPECT_EQ(Info({"Gain=+6dB"})[quellar::kGain].value, "+6dB");
}

// Each parameter at values across its range, set as host values: what --info prints,
// set again by name, gives the very same host value (and prints the same again).
TEST(RenderInfo, PrintedValuesPasteBackAsTheSameHostValue) {
  // Suffix expected on each printed value, by parameter index; an empty one makes the suffix check
  // pass for whatever is printed.
  const char* units[] = {"", "dB", "", "Hz", "Hz", "%", "", "pi", "", "", "Hz", "oct", "", "", "", ""};
  static_assert(std::size(units) == quellar::kParameterCount);
  for (const char* host : {"0", "0.01", "0.1", "0.25", "0.3", "0.333", "0.5", "0.65", "0.77", "0.9", "0.999", "1"}) {
    SCOPED_TRACE(host);
    std::vector<std::string> byIndex;
    // Index and bare number set the host value directly, as in 3=0.25, while the second pass goes
    // by name and unit.
    for (int i = 0; i < quellar::kParameterCount; ++i) byIndex.push_back(std::to_string(i) + "=" + host);
    const auto first = Info(byIndex);
    ASSERT_EQ(first.size(), static_cast<size_t>(quellar::kParameterCount));
    std::vector<std::string> pasted;
    for (const tRow& r : first) pasted.push_back(r.name + "=" + r.value);
    const auto again = Info(pasted);
    ASSERT_EQ(again.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
      SCOPED_TRACE(pasted[i]);
      const std::string unit = units[i];
      // Compares the tail of the value with its unit: for "-4.5dB" it starts at 6 - 2 = 4 and
      // gives "dB". The min keeps the subtraction from wrapping when the value is shorter than the
      // unit, so that case fails the comparison instead of throwing.
      EXPECT_EQ(first[i].value.substr(first[i].value.size() - std::min(unit.size(), first[i].value.size())), unit);
      EXPECT_EQ(again[i].host, first[i].host);
      EXPECT_EQ(again[i].value, first[i].value);
    }
  }
}

TEST(RenderVersion, PrintsTheToolsNameAndVersion) {
  const auto run = tooltest::Run(QUELLAR_RENDER_PATH, {"--version"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, std::string("quellar-render ") + QUELLAR_VERSION + "\n");
  EXPECT_EQ(run.err, "");
  const auto help = tooltest::Run(QUELLAR_RENDER_PATH, {"--help"});
  EXPECT_NE(help.out.find("quellar-render --version"), std::string::npos) << help.out;
}

}  // namespace
