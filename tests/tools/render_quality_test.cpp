// quellar-render --quality high: the offline separator behind the renderer's every
// option. Stems that split a centred part from a one-sided one and add up to the input,
// mono input, the rates, gain and mode, many files with progress, and its refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "support/tool_runner.h"
#include "tests/support/signal_energy.h"

namespace {

using testsupport::Energy;
using testsupport::ErrorDb;

namespace fs = std::filesystem;
using tooltest::tAudio;

constexpr int kWav16 = 0x010002, kWavFloat = 0x010006, kFlac16 = 0x170002;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A centred part (one mono signal in both channels) and a part in the left channel only.
TEST(RenderHighQuality, StemsSplitCentreFromSideAtEveryRateAndAddUpToTheInput) {
  // One second of signal at each rate, since the frame count is the rate itself.
  for (const int rate : {44100, 96000}) {
    tooltest::tTempDir dir;
    const size_t n = static_cast<size_t>(rate);
    const tAudio centred = tooltest::MakeSignal(kWavFloat, rate, 1, n, 0.3f);
    tAudio side = tooltest::MakeSignal(kWavFloat, rate, 2, n, 0.3f);
    // Starts as the one-channel centred signal and gets a copy of it as the right channel. The
    // side part goes into channel 0 only after that, so the right channel stays purely centred.
    tAudio in = centred;
    in.channels.push_back(centred.channels[0]);
    for (size_t i = 0; i < n; ++i) in.channels[0][i] += side.channels[1][i];
    tooltest::WriteAudio(dir / "song.wav", in);
    // With --stems no output path is given. The two stems are read back from beside the input,
    // named after it.
    const auto run = tooltest::Run(QUELLAR_RENDER_PATH, {"--stems", "--quality", "high", dir / "song.wav"});
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    const tAudio centre = tooltest::ReadAudio(dir / "song.centre.wav");
    const tAudio rest = tooltest::ReadAudio(dir / "song.instrumental.wav");
    ASSERT_EQ(centre.Frames(), n);
    ASSERT_EQ(rest.Frames(), n);
    ASSERT_EQ(centre.channels.size(), 2u);
    // Only the left channel is summed, because it is the one that holds both parts.
    std::vector<float> sum(n);
    for (size_t i = 0; i < n; ++i) sum[i] = centre.channels[0][i] + rest.channels[0][i];
    // -60 dB means that the error has at most a millionth of the input's energy. The frame count
    // checks above also give ErrorDb the length it needs in its first argument.
    EXPECT_LT(ErrorDb(sum, in.channels[0]), -60) << rate;
    // The right channel is the centred part alone; the left one has the side part too.
    EXPECT_LT(ErrorDb(centre.channels[1], centred.channels[0]), -10) << rate;
    // -10 dB allows a tenth of the reference's energy as error, so this checks the separation far
    // more loosely than the sum.
    EXPECT_LT(ErrorDb(centre.channels[0], centred.channels[0]), -10) << rate;
    EXPECT_LT(ErrorDb(rest.channels[0], side.channels[1]), -10) << rate;
  }
}

TEST(RenderHighQuality, MonoIsAllCentreAndGainAndModeApply) {
  tooltest::tTempDir dir;
  const tAudio in = tooltest::MakeSignal(kWav16, 48000, 1, 20000, 0.3f);
  tooltest::WriteAudio(dir / "mono.wav", in);
  // The options go after the two paths, so this also covers options that follow positional
  // arguments. The lambda returns a value, which rules out ASSERT here: a failed run is recorded
  // and the read is still tried.
  auto render = [&](const std::string& out, std::vector<std::string> options) {
    std::vector<std::string> args = {"--quality=high", dir / "mono.wav", dir / out};
    args.insert(args.end(), options.begin(), options.end());
    const auto run = tooltest::Run(QUELLAR_RENDER_PATH, args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return tooltest::ReadAudio(dir / out);
  };
  const tAudio isolated = render("isolate.wav", {"--set", "Mode=Isolate", "--set", "Gain=-6dB", "--set", "BassCutoff=50Hz"});
  // No mode is set, so this relies on removal being the default.
  const tAudio removed = render("remove.wav", {"--set", "BassCutoff=50Hz"});
  ASSERT_EQ(isolated.channels.size(), 2u);
  ASSERT_EQ(isolated.Frames(), in.Frames());
  std::vector<float> halfIn = in.channels[0];
  // -6 dB is a factor of 10^(-6/20), about 0.501, on the amplitude.
  for (auto& v : halfIn) v *= static_cast<float>(std::pow(10.0, -6.0 / 20));
  for (size_t ch = 0; ch < 2; ++ch) {
    EXPECT_LT(ErrorDb(isolated.channels[ch], halfIn), -25) << ch;
    // This compares output energy with input energy, not an error, so ErrorDb does not fit. -25 dB
    // leaves about 0.3 % of the energy, and a fully silent output gives minus infinity, which
    // passes too.
    EXPECT_LT(10 * std::log10(Energy(removed.channels[ch]) / Energy(in.channels[0])), -25) << ch;
  }
}

TEST(RenderHighQuality, ManyFilesSideBySideWithProgress) {
  tooltest::tTempDir dir;
  const fs::path in = dir / "music", out = dir / "out";
  fs::create_directories(in / "sub");
  tooltest::WriteAudio(in / "a.wav", tooltest::MakeSignal(kWav16, 44100, 2, 30000, 0.3f));
  // The second input differs from the first in folder, format, rate, channel count and length, so
  // a mix-up between the two parallel jobs would show in the frame counts.
  tooltest::WriteAudio(in / "sub/b.flac", tooltest::MakeSignal(kFlac16, 48000, 1, 20000, 0.3f));
  const auto run = tooltest::RunInTerminal(
      QUELLAR_RENDER_PATH, {in.string(), "--out", out.string(), "-j", "2", "--stems", "--quality", "high"});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_TRUE(Contains(run.out, "%")) << run.out;
  // Two inputs with two stems each make four files.
  EXPECT_TRUE(Contains(run.out, "Wrote 4 files")) << run.out;
  EXPECT_EQ(tooltest::ReadAudio((out / "a.centre.wav").string()).Frames(), 30000u);
  // The subfolder and the input's extension both carry over to the output.
  EXPECT_EQ(tooltest::ReadAudio((out / "sub/b.instrumental.flac").string()).Frames(), 20000u);
}

TEST(RenderHighQuality, RefusesWhatItCannotDo) {
  tooltest::tTempDir dir;
  // The input itself is valid, so the options are what must cause the refusal.
  tooltest::WriteAudio(dir / "two.wav", tooltest::MakeSignal(kWav16, 44100, 2, 1000, 0.3f));
  struct tCase {
    std::vector<std::string> args;
    const char* message;
  };
  const tCase cases[] = {
      {{"--quality", "best", dir / "two.wav", dir / "o.wav"}, "bad --quality 'best'"},
      {{"--quality", "high", "--set", "Nonsense=0.5", dir / "two.wav", dir / "o.wav"}, "Nonsense"},
  };
  for (const tCase& c : cases) {
    const auto run = tooltest::Run(QUELLAR_RENDER_PATH, c.args);
    EXPECT_NE(run.exitCode, 0) << c.message;
    EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
    // Both cases name the same output in one directory, so a file left by the first would fail the
    // second as well.
    EXPECT_FALSE(fs::exists(dir / "o.wav")) << c.message;
  }
}

}  // namespace
