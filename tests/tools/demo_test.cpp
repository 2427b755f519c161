// quellar-demo: a short run writes the parts and the renders, and its measurements
// show each mode doing what it is for.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "support/tool_runner.h"

namespace {

struct tRow {
  double voice, accompaniment, output, residual;
};

std::map<std::string, tRow> ReadSummary(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);  // header
  std::map<std::string, tRow> rows;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string mode;
    tRow r{};
    s >> mode >> r.voice >> r.accompaniment >> r.output >> r.residual;
    rows[mode] = r;
  }
  return rows;
}

TEST(Demo, WritesPartsAndRendersAndMeasuresTheModes) {
  tooltest::tTempDir dir;
  const std::string out = dir / "demo";
  const auto run = tooltest::Run(QUELLAR_DEMO_PATH, {out, "--seconds", "6"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("remove-lifter"), std::string::npos) << run.out;

  const auto mix = tooltest::ReadAudio(out + "/mix.wav");
  const auto voice = tooltest::ReadAudio(out + "/voice.wav");
  const auto acc = tooltest::ReadAudio(out + "/accompaniment.wav");
  ASSERT_EQ(mix.Frames(), 6u * 44100);
  ASSERT_EQ(mix.channels.size(), 2u);
  for (size_t ch = 0; ch < 2; ++ch) {
    EXPECT_EQ(voice.channels[ch], voice.channels[0]) << "the voice is in the centre";
    for (size_t i = 0; i < mix.Frames(); ++i)
      ASSERT_EQ(mix.channels[ch][i], voice.channels[ch][i] + acc.channels[ch][i]) << i;
  }
  for (const char* name : {"remove.wav", "isolate.wav", "remove-lifter.wav"})
    EXPECT_EQ(tooltest::ReadAudio(out + "/" + name).Frames(), mix.Frames()) << name;

  const auto rows = ReadSummary(out + "/summary.tsv");
  ASSERT_EQ(rows.size(), 3u);
  const tRow& remove = rows.at("remove");
  const tRow& isolate = rows.at("isolate");
  EXPECT_LT(remove.voice, remove.accompaniment - 6);
  EXPECT_LT(isolate.accompaniment, isolate.voice - 6);
  EXPECT_LT(remove.output, 0.5);
  // The lifter, at its defaults in Remove mode, takes the voice down further and
  // leaves the accompaniment changed less than the voice.
  const tRow& lifter = rows.at("remove-lifter");
  EXPECT_LT(lifter.voice, remove.voice - 1.0);
  EXPECT_LT(std::fabs(lifter.accompaniment), std::fabs(lifter.voice));
}

}  // namespace
