// quellar-render --quality high and best: the offline separators behind the renderer's
// every option. Stems that split a centred part from a one-sided one and add up to the
// input, mono input, the rates, gain and mode, many files with progress, finite output
// for huge input, memory that does not grow with the length, the same bits every run,
// and the refusals.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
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

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUELLAR_TEST_SANITIZED 1
#endif

// quellar-render run on `args` (its output dropped): its peak resident memory in kB,
// or -1 when it failed. (Not measured under the sanitizers.)
[[maybe_unused]] long PeakKb(const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(QUELLAR_RENDER_PATH)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const char* const kOffline[] = {"high", "best"};

// A centred part (one mono signal in both channels) and a part in the left channel
// only. (Neither is a voice: what --quality best makes of them is its model's call,
// but its stems too add up to the input.)
TEST(RenderHighQuality, StemsSplitCentreFromSideAtEveryRateAndAddUpToTheInput) {
  for (const char* quality : kOffline)
  for (const int rate : {44100, 96000}) {
    SCOPED_TRACE(std::string(quality) + " at " + std::to_string(rate));
    tooltest::tTempDir dir;
    const size_t n = static_cast<size_t>(rate);
    const tAudio centred = tooltest::MakeSignal(kWavFloat, rate, 1, n, 0.3f);
    tAudio side = tooltest::MakeSignal(kWavFloat, rate, 2, n, 0.3f);
    tAudio in = centred;
    in.channels.push_back(centred.channels[0]);
    for (size_t i = 0; i < n; ++i) in.channels[0][i] += side.channels[1][i];
    tooltest::WriteAudio(dir / "song.wav", in);
    const auto run = tooltest::Run(QUELLAR_RENDER_PATH, {"--stems", "--quality", quality, dir / "song.wav"});
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    const tAudio centre = tooltest::ReadAudio(dir / "song.centre.wav");
    const tAudio rest = tooltest::ReadAudio(dir / "song.instrumental.wav");
    ASSERT_EQ(centre.Frames(), n);
    ASSERT_EQ(rest.Frames(), n);
    ASSERT_EQ(centre.channels.size(), 2u);
    std::vector<float> sum(n);
    for (size_t i = 0; i < n; ++i) sum[i] = centre.channels[0][i] + rest.channels[0][i];
    EXPECT_LT(ErrorDb(sum, in.channels[0]), -60) << rate;
    if (std::string(quality) == "best") continue;
    // The right channel is the centred part alone; the left one has the side part too.
    EXPECT_LT(ErrorDb(centre.channels[1], centred.channels[0]), -10) << rate;
    EXPECT_LT(ErrorDb(centre.channels[0], centred.channels[0]), -10) << rate;
    EXPECT_LT(ErrorDb(rest.channels[0], side.channels[1]), -10) << rate;
  }
}

TEST(RenderHighQuality, MonoIsAllCentreAndGainAndModeApply) {
  tooltest::tTempDir dir;
  const tAudio in = tooltest::MakeSignal(kWav16, 48000, 1, 20000, 0.3f);
  tooltest::WriteAudio(dir / "mono.wav", in);
  auto render = [&](const std::string& out, std::vector<std::string> options) {
    std::vector<std::string> args = {"--quality=high", dir / "mono.wav", dir / out};
    args.insert(args.end(), options.begin(), options.end());
    const auto run = tooltest::Run(QUELLAR_RENDER_PATH, args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return tooltest::ReadAudio(dir / out);
  };
  const tAudio isolated =
      render("isolate.wav", {"--set", "Mode=Isolate", "--set", "Gain=-6dB", "--set", "BassCutoff=50Hz"});
  const tAudio removed = render("remove.wav", {"--set", "BassCutoff=50Hz"});
  ASSERT_EQ(isolated.channels.size(), 2u);
  ASSERT_EQ(isolated.Frames(), in.Frames());
  std::vector<float> halfIn = in.channels[0];
  for (auto& v : halfIn) v *= static_cast<float>(std::pow(10.0, -6.0 / 20));
  for (size_t ch = 0; ch < 2; ++ch) {
    EXPECT_LT(ErrorDb(isolated.channels[ch], halfIn), -25) << ch;
    EXPECT_LT(10 * std::log10(Energy(removed.channels[ch]) / Energy(in.channels[0])), -25) << ch;
  }
}

TEST(RenderHighQuality, ManyFilesSideBySideWithProgress) {
  for (const char* quality : kOffline) {
  SCOPED_TRACE(quality);
  tooltest::tTempDir dir;
  const fs::path in = dir / "music", out = dir / "out";
  fs::create_directories(in / "sub");
  tooltest::WriteAudio(in / "a.wav", tooltest::MakeSignal(kWav16, 44100, 2, 30000, 0.3f));
  tooltest::WriteAudio(in / "sub/b.flac", tooltest::MakeSignal(kFlac16, 48000, 1, 20000, 0.3f));
  const auto run = tooltest::RunInTerminal(
      QUELLAR_RENDER_PATH, {in.string(), "--out", out.string(), "-j", "2", "--stems", "--quality", quality});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_TRUE(Contains(run.out, "%")) << run.out;
  EXPECT_TRUE(Contains(run.out, "Wrote 4 files")) << run.out;
  EXPECT_EQ(tooltest::ReadAudio((out / "a.centre.wav").string()).Frames(), 30000u);
  EXPECT_EQ(tooltest::ReadAudio((out / "sub/b.instrumental.flac").string()).Frames(), 20000u);
  }
}

// The voice model's output is the same bits in every run, alone or side by side.
TEST(RenderHighQuality, BestGivesTheSameBitsEveryRun) {
  tooltest::tTempDir dir;
  fs::create_directories(dir / "in");
  const tAudio signal = tooltest::MakeSignal(kWavFloat, 44100, 2, 60000, 0.3f);
  for (const char* name : {"a.wav", "b.wav"}) tooltest::WriteAudio(dir / (std::string("in/") + name), signal);
  const auto one = tooltest::Run(QUELLAR_RENDER_PATH, {"--quality", "best", "--float", dir / "in/a.wav", dir / "one.wav"});
  ASSERT_EQ(one.exitCode, 0) << one.err;
  const auto two = tooltest::Run(QUELLAR_RENDER_PATH, {"--quality", "best", "--float", "-j", "2", dir / "in", "--out", dir / "two"});
  ASSERT_EQ(two.exitCode, 0) << two.err;
  const tAudio first = tooltest::ReadAudio(dir / "one.wav");
  for (const char* name : {"a.instrumental.wav", "b.instrumental.wav"}) {
    const tAudio again = tooltest::ReadAudio(dir / (std::string("two/") + name));
    EXPECT_EQ(again.channels, first.channels) << name;
  }
}

// Samples far beyond full scale overflow float powers; every output sample stays finite.
TEST(RenderHighQuality, HugeSamplesGiveFiniteOutput) {
  const size_t n = 30000;
  const tAudio signal = tooltest::MakeSignal(kWavFloat, 44100, 2, n, 1.0f);
  struct tCase {
    const char* name;
    float level;
    bool burst;  // only samples 10000 .. 10999 at that level, the rest as made
  };
  const tCase cases[] = {{"1e17", 1e17f, false}, {"largest floats", FLT_MAX, false}, {"burst", FLT_MAX, true}};
  for (const tCase& c : cases) {
    tooltest::tTempDir dir;
    tAudio in = signal;
    for (auto& channel : in.channels)
      for (size_t i = 0; i < n; ++i)
        if (!c.burst || (i >= 10000 && i < 11000)) channel[i] = std::clamp(channel[i] * c.level, -FLT_MAX, FLT_MAX);
    tooltest::WriteAudio(dir / "huge.wav", in);
    for (const char* quality : kOffline) {
    const auto run = tooltest::Run(QUELLAR_RENDER_PATH, {"--stems", "--quality", quality, "--float", "-y", dir / "huge.wav"});
    ASSERT_EQ(run.exitCode, 0) << c.name << run.err;
    for (const char* part : {"huge.centre.wav", "huge.instrumental.wav"}) {
      const tAudio out = tooltest::ReadAudio(dir / part);
      ASSERT_EQ(out.Frames(), n) << c.name;
      size_t bad = 0;
      for (const auto& channel : out.channels)
        for (float v : channel) bad += !std::isfinite(v);
      EXPECT_EQ(bad, 0u) << c.name << ", " << quality << ", " << part;
    }
    }
  }
  // An MP3 of such a file, in either mode: the encoder gets samples it can take (it
  // aborted the process on these), and the clipping is said.
  tooltest::tTempDir dir;
  tAudio in = signal;
  for (auto& channel : in.channels) channel[5000] = 1e17f;
  tooltest::WriteAudio(dir / "huge.wav", in);
  for (const char* quality : {"default", "high", "best"}) {
    const auto run =
        tooltest::Run(QUELLAR_RENDER_PATH, {"--quality", quality, "-y", dir / "huge.wav", dir / "out.mp3"});
    ASSERT_EQ(run.exitCode, 0) << quality << run.err;
    EXPECT_NE(run.err.find("samples clipped"), std::string::npos) << quality << run.err;
    const tAudio out = tooltest::DecodeAudio(dir / "out.mp3");
    size_t bad = 0;
    for (const auto& channel : out.channels)
      for (float v : channel) bad += !std::isfinite(v);
    EXPECT_EQ(bad, 0u) << quality;
  }
}

// The source is streamed: a minute and a half takes no more memory than twenty
// seconds (a render that held the file took some 28 MB more).
TEST(RenderHighQuality, MemoryDoesNotGrowWithTheLength) {
#ifdef QUELLAR_TEST_SANITIZED
  GTEST_SKIP() << "the sanitizers' own memory use grows with the work done";
#else
  tooltest::tTempDir dir;
  const int rate = 22050;
  tooltest::WriteAudio(dir / "short.wav", tooltest::MakeSignal(kWav16, rate, 2, size_t(20 * rate), 0.3f));
  tooltest::WriteAudio(dir / "long.wav", tooltest::MakeSignal(kWav16, rate, 2, size_t(90 * rate), 0.3f));
  for (const std::string quality : kOffline) {
    const long shortKb = PeakKb({"--quality=" + quality, "-y", dir / "short.wav", dir / "short.out.wav"});
    const long longKb = PeakKb({"--quality=" + quality, "-y", dir / "long.wav", dir / "long.out.wav"});
    ASSERT_GT(shortKb, 0) << quality;
    ASSERT_GT(longKb, 0) << quality;
    EXPECT_LT(longKb, shortKb + 12 * 1024) << quality << ", 20 s: " << shortKb << " kB, 90 s: " << longKb << " kB";
  }
#endif
}

TEST(RenderHighQuality, RefusesWhatItCannotDo) {
  tooltest::tTempDir dir;
  tooltest::WriteAudio(dir / "two.wav", tooltest::MakeSignal(kWav16, 44100, 2, 1000, 0.3f));
  struct tCase {
    std::vector<std::string> args;
    const char* message;
  };
  const tCase cases[] = {
      {{"--quality", "finest", dir / "two.wav", dir / "o.wav"}, "bad --quality 'finest'"},
      {{"--quality", "high", "--set", "Nonsense=0.5", dir / "two.wav", dir / "o.wav"}, "Nonsense"},
  };
  for (const tCase& c : cases) {
    const auto run = tooltest::Run(QUELLAR_RENDER_PATH, c.args);
    EXPECT_NE(run.exitCode, 0) << c.message;
    EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
    EXPECT_FALSE(fs::exists(dir / "o.wav")) << c.message;
  }
}

}  // namespace
