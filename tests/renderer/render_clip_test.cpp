// quellar-render never clips in silence: samples beyond what the output holds are
// counted and reported, --normalize writes an unclipped file instead, 16- and 8-bit
// outputs are dithered (deterministically), and 24-bit and float outputs keep the values
// libsndfile would have stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "support/tool_runner.h"
#include "tests/support/signal_energy.h"

namespace {

using tooltest::tAudio;

// libsndfile format words.
constexpr int kWav = 0x010000, kAiff = 0x020000, kFlac = 0x170000;
constexpr int kS8 = 0x0001, kPcm16 = 0x0002, kPcm24 = 0x0003, kU8 = 0x0005, kFloat = 0x0006;

// The plug-in passes the signal through, times Gain.
std::vector<std::string> Pass(const std::string& gain) {
  return {"--set", "EnableCentre=No", "--set", "EnableLifter=No", "--set", "Gain=" + gain};
}

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

float PeakOf(const tAudio& a) {
  float peak = 0;
  for (const auto& c : a.channels)
    for (float v : c) peak = std::max(peak, std::fabs(v));
  return peak;
}

// The count and peak of "...: N samples clipped (peak +P dBFS); ..." for `path`; count -1 when no such line.
struct tNote {
  long count = -1;
  double peakDb = 0;
};
tNote NoteFor(const std::string& err, const std::string& path) {
  const std::string head = "quellar-render: " + path + ": ";
  const std::string tail = " dBFS); --normalize gives an unclipped file";
  for (size_t at = 0; (at = err.find(head, at)) != std::string::npos; ++at) {
    const size_t end = err.find('\n', at);
    const std::string line =
        err.substr(at + head.size(), end == std::string::npos ? std::string::npos : end - at - head.size());
    const size_t words = line.find(" clipped (peak ");
    if (words == std::string::npos || line.size() < tail.size() ||
        line.compare(line.size() - tail.size(), tail.size(), tail) != 0)
      continue;
    const size_t space = line.find(' ');
    const std::string unit = line.substr(space, words - space);
    if (unit != " samples" && unit != " sample") continue;
    std::string digits = line.substr(0, space);
    digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
    const std::string peak = line.substr(words + 15, line.size() - tail.size() - words - 15);
    return {std::stol(digits), std::stod(peak)};
  }
  return {};
}

// A loud input (peak 0.9, 16-bit) raised by 12 dB: about a third of its samples are
// beyond full scale.
class RenderClip : public testing::Test {
 protected:
  void SetUp() override {
    tooltest::WriteAudio(dir_ / "in.wav", tooltest::MakeSignal(kWav | kPcm16, 44100, 2, 20000, 0.9f));
    in_ = tooltest::ReadAudio(dir_ / "in.wav");
  }
  // Samples of the input that are beyond `limit` once raised by 12 dB.
  long Beyond(double limit) const {
    long n = 0;
    for (const auto& c : in_.channels)
      for (float v : c) n += std::fabs(v * kGain12) > limit;
    return n;
  }
  static constexpr double kGain12 = 3.9810717055349722;  // +12 dB
  tooltest::tTempDir dir_;
  tAudio in_;
};

struct tClipCase {
  const char* name;
  const char* outName;
  std::vector<std::string> extra;
  bool clips;    // reported as clipped
  double limit;  // what counts as clipped, as a linear value
  bool decode;   // lossy: read through FFmpeg
};
void PrintTo(const tClipCase& c, std::ostream* os) { *os << c.name; }

class RenderClipReport : public RenderClip, public testing::WithParamInterface<tClipCase> {};

// The run succeeds (a warning, not an error), names the count and the peak, and the
// file is as long as the input; PCM holds full scale where it clipped, float keeps
// the values above it.
TEST_P(RenderClipReport, ClippingIsCountedAndSaid) {
  const tClipCase& c = GetParam();
  const std::string out = dir_ / c.outName;
  const auto run = tooltest::Run(QUELLAR_RENDER_PATH, With(With({dir_ / "in.wav", out}, Pass("+12dB")), c.extra));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"in.wav", c.outName}));  // no temporary left
  const double peakDb = 20 * std::log10(PeakOf(in_) * kGain12);
  const tNote note = NoteFor(run.err, out);
  if (c.clips) {
    const long expected = Beyond(c.limit);
    ASSERT_GT(expected, 1000);
    EXPECT_NEAR(double(note.count), double(expected), 2 + expected * 1e-3) << run.err;
    EXPECT_NEAR(note.peakDb, peakDb, 0.06) << run.err;
  } else {
    EXPECT_EQ(note.count, -1) << run.err;
    EXPECT_EQ(run.err, "");
  }
  const tAudio got = c.decode ? tooltest::DecodeAudio(out) : tooltest::ReadAudio(out);
  ASSERT_EQ(got.channels.size(), 2u);
  EXPECT_EQ(got.Frames(), in_.Frames());
  if (c.decode) return;
  if (c.clips) {  // clamped at the word's ends: what clipped, and at most what dither took there
    long atEnds = 0;
    for (const auto& ch : got.channels)
      for (float v : ch) atEnds += std::fabs(v) >= 32767.0f / 32768;
    EXPECT_GE(atEnds, note.count);
    EXPECT_LE(atEnds, Beyond(32766.5 / 32768));
  } else {
    EXPECT_NEAR(PeakOf(got), PeakOf(in_) * kGain12, 1e-4);  // well above 1
  }
}

INSTANTIATE_TEST_SUITE_P(Outputs, RenderClipReport,
                         testing::Values(tClipCase{"Wav16", "out.wav", {}, true, 32767.5 / 32768, false},
                                         tClipCase{"Flac16", "out.flac", {}, true, 32767.5 / 32768, false},
                                         tClipCase{"Mp3", "out.mp3", {}, true, 1.0, true},
                                         tClipCase{
                                             "FloatWavKeepsValuesAboveOne", "out.wav", {"--float"}, false, 0, false}),
                         [](const testing::TestParamInfo<tClipCase>& info) { return std::string(info.param.name); });

// A batch says it under the file and counts the clipped files at the end.
TEST_F(RenderClip, BatchSaysItUnderTheFileAndInTheSummary) {
  tooltest::WriteAudio(dir_ / "quiet.wav", tooltest::MakeSignal(kWav | kPcm16, 44100, 2, 5000, 0.05f));
  const auto run = tooltest::Run(
      QUELLAR_RENDER_PATH, With({dir_ / "in.wav", dir_ / "quiet.wav", "--format", "wav", "-j", "1"}, Pass("+12dB")));
  ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
  EXPECT_GT(NoteFor(run.err, dir_ / "in.instrumental.wav").count, 1000) << run.err;
  EXPECT_EQ(NoteFor(run.err, dir_ / "quiet.instrumental.wav").count, -1) << run.err;
  EXPECT_NE(run.out.find("Clipped samples in 1 of 2 files (--normalize gives unclipped files)"), std::string::npos)
      << run.out;
}

struct tNormalizeCase {
  const char* name;
  std::vector<std::string> option;
  double levelDb;
  const char* outName;
  double step;  // the output's least step (dither moves the peak by one)
};
void PrintTo(const tNormalizeCase& c, std::ostream* os) { *os << c.name; }

class RenderNormalize : public RenderClip, public testing::WithParamInterface<tNormalizeCase> {};

// --normalize: nothing at full scale, the peak at the level, nothing said, no spool left.
TEST_P(RenderNormalize, PeakIsAtTheLevelAndNothingClips) {
  const tNormalizeCase& c = GetParam();
  const std::string out = dir_ / c.outName;
  const auto run = tooltest::Run(QUELLAR_RENDER_PATH, With(With({dir_ / "in.wav", out}, Pass("+12dB")), c.option));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"in.wav", c.outName}));
  const tAudio got = tooltest::ReadAudio(out);
  EXPECT_EQ(got.Frames(), in_.Frames());
  EXPECT_NEAR(PeakOf(got), std::pow(10.0, c.levelDb / 20), 1.5 * c.step + 1e-5);
  // The shape is kept: the output is the input times one gain.
  const float gain = float(std::pow(10.0, c.levelDb / 20) / PeakOf(in_));
  double worst = 0;
  for (size_t ch = 0; ch < 2; ++ch)
    for (size_t i = 0; i < got.Frames(); ++i)
      worst = std::max(worst, double(std::fabs(got.channels[ch][i] - gain * in_.channels[ch][i])));
  EXPECT_LT(worst, 2.5 * c.step + 1e-5);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, RenderNormalize,
    testing::Values(tNormalizeCase{"DefaultMinusOne16Bit", {"--normalize"}, -1.0, "out.wav", 1.0 / 32768},
                    tNormalizeCase{"Level16Bit", {"--normalize=-3.5dB"}, -3.5, "out.wav", 1.0 / 32768},
                    tNormalizeCase{"LevelFloat", {"--normalize=-0.3dBFS", "--float"}, -0.3, "out.wav", 0},
                    tNormalizeCase{"LevelFlac16", {"--normalize=-2"}, -2.0, "out.flac", 1.0 / 32768}),
    [](const testing::TestParamInfo<tNormalizeCase>& info) { return std::string(info.param.name); });

// A quiet render is left as it was, to the byte: --normalize only lowers.
TEST(RenderNormalizeQuiet, IsNotRaised) {
  tooltest::tTempDir dir;
  tooltest::WriteAudio(dir / "in.wav", tooltest::MakeSignal(kWav | kPcm16, 44100, 2, 5000, 0.2f));
  for (const auto& [name, option] :
       {std::pair<const char*, const char*>{"plain.wav", "-q"}, {"normal.wav", "--normalize"}}) {
    const auto run = tooltest::Run(QUELLAR_RENDER_PATH, {dir / "in.wav", dir / name, option});
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }
  EXPECT_EQ(tooltest::ReadBytes(dir / "normal.wav"), tooltest::ReadBytes(dir / "plain.wav"));
}

// One gain for both stems: each is the unnormalised stem times the same factor, so
// they still add up to the input (times it).
TEST(RenderNormalizeStems, OneGainServesBothStems) {
  tooltest::tTempDir dir;
  tAudio in = tooltest::MakeSignal(kWav | kPcm16, 44100, 1, 20000, 0.9f);
  in.channels.push_back(in.channels[0]);
  for (size_t i = 0; i < in.Frames(); ++i) in.channels[1][i] = 0.8f * in.channels[0][i] + 0.1f * std::sin(0.01f * i);
  tooltest::WriteAudio(dir / "song.wav", in);
  in = tooltest::ReadAudio(dir / "song.wav");
  auto render = [&](const std::string& folder, std::vector<std::string> extra) {
    const auto run = tooltest::Run(QUELLAR_RENDER_PATH,
                                   With({"--stems", dir / "song.wav", "--out", dir / folder, "--float"}, extra));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return std::pair{tooltest::ReadAudio(dir / folder + "/song.centre.wav"),
                     tooltest::ReadAudio(dir / folder + "/song.instrumental.wav")};
  };
  const auto [centre, rest] = render("plain", {});
  const auto [centreN, restN] = render("normal", {"--normalize=-6dB"});
  EXPECT_EQ(tooltest::tTempDir::ListOf(dir / "normal"),
            (std::vector<std::string>{"song.centre.wav", "song.instrumental.wav"}));
  const float loudest = std::max(PeakOf(centre), PeakOf(rest));
  ASSERT_GT(loudest, 0.5f);
  const float gain = float(std::pow(10.0, -6.0 / 20) / loudest);
  EXPECT_NEAR(std::max(PeakOf(centreN), PeakOf(restN)), std::pow(10.0, -6.0 / 20), 1e-4);
  std::vector<float> sumError;
  for (size_t ch = 0; ch < 2; ++ch)
    for (size_t i = 0; i < in.Frames(); ++i) {
      EXPECT_NEAR(centreN.channels[ch][i], gain * centre.channels[ch][i], 1e-5) << ch << " " << i;
      EXPECT_NEAR(restN.channels[ch][i], gain * rest.channels[ch][i], 1e-5) << ch << " " << i;
      sumError.push_back(centreN.channels[ch][i] + restN.channels[ch][i] -
                         gain * (centre.channels[ch][i] + rest.channels[ch][i]));
      if (HasFailure()) return;
    }
  EXPECT_LT(testsupport::Energy(sumError), 1e-6);
}

// Opus takes 48 kHz: the peak is measured after the rate converter, whose ringing on a
// square wave goes past the level it was given, so the encoder is given nothing beyond
// full scale. The codec rings too: decoded, a square wave peaks about 1 dB above the level.
TEST(RenderNormalizeResampled, PeakIsMeasuredAtTheEncodersRate) {
  tooltest::tTempDir dir;
  tAudio in{kWav | kPcm16, 44100, {{}, {}}};
  for (size_t i = 0; i < 44100; ++i) {
    in.channels[0].push_back((i / 50) % 2 ? 0.9f : -0.9f);
    in.channels[1].push_back((i / 73) % 2 ? 0.9f : -0.9f);
  }
  tooltest::WriteAudio(dir / "in.wav", in);
  const auto run =
      tooltest::Run(QUELLAR_RENDER_PATH, With({dir / "in.wav", dir / "out.opus", "--normalize"}, Pass("+6dB")));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"in.wav", "out.opus"}));
  EXPECT_NEAR(20 * std::log10(PeakOf(tooltest::DecodeAudio(dir / "out.opus"))), -1.0, 1.5);
}

// --normalize's level is checked before anything is rendered.
TEST(RenderNormalizeLevel, BadLevelsAreRefused) {
  tooltest::tTempDir dir;
  tooltest::WriteAudio(dir / "in.wav", tooltest::MakeSignal(kWav | kPcm16, 44100, 2, 1000, 0.5f));
  for (const char* level : {"--normalize=+1dB", "--normalize=loud", "--normalize=-50", "--normalize="}) {
    SCOPED_TRACE(level);
    const auto run = tooltest::Run(QUELLAR_RENDER_PATH, {dir / "in.wav", dir / "out.wav", level});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("bad --normalize level"), std::string::npos) << run.err;
    EXPECT_EQ(dir.List(), std::vector<std::string>{"in.wav"});
  }
}

struct tDitherCase {
  const char* name;
  int format;
  const char* outName;
  int expectFormat;
  int bits;
};
void PrintTo(const tDitherCase& c, std::ostream* os) { *os << c.name; }

class RenderDither : public testing::TestWithParam<tDitherCase> {};

// A quiet constant halved by Gain falls between steps: TPDF dither spreads it over at
// most three neighbouring steps (never just one), with the true value as the mean. The
// same command gives the same bytes.
TEST_P(RenderDither, ConstantBetweenStepsIsDitheredDeterministically) {
  const tDitherCase& c = GetParam();
  tooltest::tTempDir dir;
  const double step = std::ldexp(1.0, 1 - c.bits);
  const size_t frames = 20000;
  tAudio in{
      c.format, 44100, {std::vector<float>(frames, float(25 * step)), std::vector<float>(frames, float(-7 * step))}};
  tooltest::WriteAudio(dir / "in", in);
  const auto args = With({dir / "in", dir / c.outName, "-y"}, Pass("-6dB"));
  auto run = tooltest::Run(QUELLAR_RENDER_PATH, args);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const tAudio out = tooltest::ReadAudio(dir / c.outName);
  EXPECT_EQ(out.format, c.expectFormat);
  const double gain = std::pow(10.0, -6.0 / 20);
  for (size_t ch = 0; ch < 2; ++ch) {
    SCOPED_TRACE(ch);
    const double truth = in.channels[ch][0] * gain / step;  // in steps
    std::map<long, size_t> seen;
    double sum = 0;
    for (size_t i = 1000; i < frames; ++i) {  // past the plug-in's start
      const double v = out.channels[ch][i] / step;
      ASSERT_EQ(v, std::round(v));
      ++seen[std::lround(v)];
      sum += v;
    }
    EXPECT_GE(seen.size(), 2u);
    EXPECT_LE(seen.size(), 3u);
    EXPECT_LE(seen.rbegin()->first - seen.begin()->first, 2);
    EXPECT_NEAR(sum / double(frames - 1000), truth, 0.03);
  }
  const std::string first = tooltest::ReadBytes(dir / c.outName);
  run = tooltest::Run(QUELLAR_RENDER_PATH, args);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(tooltest::ReadBytes(dir / c.outName), first);
}

INSTANTIATE_TEST_SUITE_P(Words, RenderDither,
                         testing::Values(tDitherCase{"Wav16", kWav | kPcm16, "out.wav", kWav | kPcm16, 16},
                                         tDitherCase{"Flac16", kWav | kPcm16, "out.flac", kFlac | kPcm16, 16},
                                         tDitherCase{"WavUnsigned8", kWav | kU8, "out.wav", kWav | kU8, 8},
                                         tDitherCase{"AiffSigned8", kAiff | kS8, "out.aiff", kAiff | kS8, 8}),
                         [](const testing::TestParamInfo<tDitherCase>& info) { return std::string(info.param.name); });

// 24-bit outputs are not dithered: they hold what libsndfile made of the same floats
// (here the tool's own float render written by libsndfile), value for value.
TEST(Render24Bit, IsWhatLibsndfileStoresOfTheFloats) {
  tooltest::tTempDir dir;
  tooltest::WriteAudio(dir / "in.wav", tooltest::MakeSignal(kWav | kFloat, 44100, 2, 20000, 0.7f));
  const auto floatRun =
      tooltest::Run(QUELLAR_RENDER_PATH, With({dir / "in.wav", dir / "float.wav", "--float"}, Pass("-1.3dB")));
  ASSERT_EQ(floatRun.exitCode, 0) << floatRun.err;
  const tAudio rendered = tooltest::ReadAudio(dir / "float.wav");
  for (const auto& [name, format] : {std::pair<std::string, int>{"out.wav", kWav | kPcm24},
                                     {"out.aiff", kAiff | kPcm24},
                                     {"out.flac", kFlac | kPcm24}}) {
    SCOPED_TRACE(name);
    const auto run = tooltest::Run(QUELLAR_RENDER_PATH, With({dir / "in.wav", dir / name}, Pass("-1.3dB")));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    tAudio reference = rendered;
    reference.format = format;
    tooltest::WriteAudio(dir / ("ref." + name), reference);
    const tAudio out = tooltest::ReadAudio(dir / name);
    EXPECT_EQ(out.format, format);
    EXPECT_TRUE(out.channels == tooltest::ReadAudio(dir / ("ref." + name)).channels);
  }
}

}  // namespace
