// quellar-demo: a short run writes the parts and the renders, and its measurements
// show each mode doing what it is for.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/tool_runner.h"
#include "measure/part_analysis.h"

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

// Between 48 and 96 kHz: windowed-sinc interpolation and its half-band decimation
// (Blackman window, 64 input samples a side), so a signal below 24 kHz goes up and
// comes back down unchanged but for the filter's ripple.
double Blackman(double t, double half) {
  return 0.42 + 0.5 * std::cos(M_PI * t / half) + 0.08 * std::cos(2 * M_PI * t / half);
}
double Sinc(double t) { return t == 0.0 ? 1.0 : std::sin(M_PI * t) / (M_PI * t); }
constexpr int kTaps = 64;

std::vector<float> Upsample2(const std::vector<float>& x) {
  std::vector<float> y(2 * x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    y[2 * i] = x[i];
    double acc = 0.0;
    for (int k = -kTaps + 1; k <= kTaps; ++k) {
      const long j = static_cast<long>(i) + k;
      if (j < 0 || j >= static_cast<long>(x.size())) continue;
      const double t = k - 0.5;  // distance of x[j] from the new point, in input samples
      acc += x[static_cast<size_t>(j)] * Sinc(t) * Blackman(t, kTaps);
    }
    y[2 * i + 1] = static_cast<float>(acc);
  }
  return y;
}

std::vector<float> Downsample2(const std::vector<float>& y) {
  std::vector<float> x(y.size() / 2);
  for (size_t i = 0; i < x.size(); ++i) {
    double acc = 0.0;
    for (int k = -2 * kTaps; k <= 2 * kTaps; ++k) {
      const long j = 2 * static_cast<long>(i) + k;
      if (j < 0 || j >= static_cast<long>(y.size())) continue;
      acc += y[static_cast<size_t>(j)] * 0.5 * Sinc(k / 2.0) * Blackman(k, 2 * kTaps);
    }
    x[i] = static_cast<float>(acc);
  }
  return x;
}

demo::tStereo AsStereo(const tooltest::tAudio& a) {
  demo::tStereo s(a.Frames());
  s.left = a.channels[0];
  s.right = a.channels[1];
  return s;
}

// The plug-in sizes its frames for the rate: the demo mix taken to 96 kHz (frames
// of 8192) loses its voice in Remove mode at least as far as at 48 kHz (frames of
// 4096). Both renders are measured at 48 kHz against the same parts.
TEST(Demo, RemoveWorksAsWellAtDoubleRate) {
  tooltest::tTempDir dir;
  const std::string out = dir / "demo";
  const auto run = tooltest::Run(QUELLAR_DEMO_PATH, {out, "--seconds", "6", "--rate", "48000"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const tRow at48 = ReadSummary(out + "/summary.tsv").at("remove");

  const tooltest::tAudio voice = tooltest::ReadAudio(out + "/voice.wav");
  const tooltest::tAudio acc = tooltest::ReadAudio(out + "/accompaniment.wav");
  tooltest::tAudio mix96 = tooltest::ReadAudio(out + "/mix.wav");
  mix96.sampleRate = 96000;
  for (auto& ch : mix96.channels) ch = Upsample2(ch);
  tooltest::WriteAudio(dir / "mix96.wav", mix96);
  const auto render = tooltest::Run(QUELLAR_RENDER_PATH, {dir / "mix96.wav", dir / "remove96.wav"});
  ASSERT_EQ(render.exitCode, 0) << render.err;
  tooltest::tAudio back = tooltest::ReadAudio(dir / "remove96.wav");
  for (auto& ch : back.channels) ch = Downsample2(ch);
  const demo::tPartChange at96 = demo::MeasurePartChange(AsStereo(voice), AsStereo(acc), AsStereo(back));
  EXPECT_LT(at96.voiceDb, at96.accompanimentDb - 6);
  EXPECT_LE(at96.voiceDb, at48.voice + 0.05) << "48 kHz: " << at48.voice << " dB";
}

}  // namespace
