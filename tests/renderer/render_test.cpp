// quellar-render renders files: round trips through the plug-in set to pass the
// signal through, parameters by name and index, channels and formats.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/presets.h"
#include "support/tool_runner.h"
#include "tests/support/signal_energy.h"
#include "renderer/lib/sound_file.h"

namespace {

using testsupport::Energy;

using tooltest::tAudio;

// libsndfile format words used below.
constexpr int kWav = 0x010000, kAiff = 0x020000, kFlac = 0x170000;
// Or-ed with a container word above to give a full format word: kWav | kPcm16 is 0x010002.
constexpr int kPcm16 = 0x0002, kPcm24 = 0x0003, kFloat = 0x0006;

// Flat argument list, each option followed by its value, so it can be appended to a command line
// as it stands. Gain=0.5 is unity here: the cases that use this list expect 0 dB.
const std::vector<std::string> kPassByName = {"--set",          "EnableCentre=0", "--set",
                                              "EnableLifter=0", "--set",          "Gain=0.5"};

struct tRoundTrip {
  const char* name;
  int format, sampleRate, channels;
  size_t frames;
  std::vector<std::string> options;
  const char* outName;
  // Full format word, so a case checks the sample encoding as well as the container.
  int expectFormat;
  double gainDb;     // expected output gain
  // Scaled by the linear gain before use, because the gain amplifies the error along with the
  // signal.
  double tolerance;  // per sample, at gain 1
};

// Becomes part of the test's name, so each case needs a unique name made of letters and digits.
std::string Name(const testing::TestParamInfo<tRoundTrip>& info) { return info.param.name; }
// GoogleTest finds this by argument lookup; without it a failing case would be printed as raw
// bytes.
void PrintTo(const tRoundTrip& c, std::ostream* os) { *os << c.name; }

class RenderRoundTrip : public testing::TestWithParam<tRoundTrip> {};

TEST_P(RenderRoundTrip, OutputIsInputTimesGainAlignedAndSameLength) {
  const tRoundTrip& c = GetParam();
  tooltest::tTempDir dir;
  const tAudio in = tooltest::MakeSignal(c.format, c.sampleRate, c.channels, c.frames, 0.25f);
  // The input name has no extension, so nothing in it tells the renderer the format.
  tooltest::WriteAudio(dir / "in", in);
  std::vector<std::string> args = {dir / "in", dir / c.outName};
  args.insert(args.end(), c.options.begin(), c.options.end());

  const tooltest::tRun run = tooltest::Run(QUELLAR_RENDER_PATH, args);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // A warning fails the test too, even when the exit code is 0.
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"in", c.outName}));  // no temporary left

  const tAudio out = tooltest::ReadAudio(dir / c.outName);
  EXPECT_EQ(out.format, c.expectFormat);
  EXPECT_EQ(out.sampleRate, c.sampleRate);
  // These two are ASSERTs because the loop below indexes both channels up to c.frames.
  ASSERT_EQ(out.channels.size(), 2u);
  ASSERT_EQ(out.Frames(), c.frames);
  // Decibels to amplitude factor: 10 dB gives about 3.162, -10 dB about 0.316.
  const double gain = std::pow(10.0, c.gainDb / 20);
  for (size_t ch = 0; ch < 2; ++ch) {
    // A mono input has only channel 0, and both output channels are compared with it.
    const auto& x = in.channels[c.channels == 1 ? 0 : ch];
    double worst = 0;
    size_t at = 0;
    for (size_t i = 0; i < c.frames; ++i) {
      // Frame i is compared with frame i, with no search for a shift, so plug-in latency left in
      // the output shows up as a large error.
      const double e = std::fabs(out.channels[ch][i] - gain * x[i]);
      if (e > worst) worst = e, at = i;
    }
    EXPECT_LE(worst, c.tolerance * gain) << "channel " << ch << ", frame " << at;
  }
}

// Takes `a` by value, so the shared kPassByName stays unchanged when a case adds its own options.
std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Two quantisation steps for each integer format: 2 / 32768 is about 6.1e-5. At 24 bits a step is
// so small that the float processing error dominates, hence the sum.
constexpr double kPcm16Tol = 2.0 / 32768, kFloatTol = 2e-5, kPcm24Tol = kFloatTol + 2.0 / 8388608;

// Expected encodings: 16-bit input stays 16-bit, and float input becomes 24-bit unless --float is
// given. The cases also vary the block size, down to 1 and up to 10000 for a 3000-frame file that
// never fills one block.
INSTANTIATE_TEST_SUITE_P(
    Files, RenderRoundTrip,
    testing::Values(tRoundTrip{"Pcm16WavByName", kWav | kPcm16, 44100, 2, 20000, kPassByName, "out.wav", kWav | kPcm16,
                               0, kPcm16Tol},
                    tRoundTrip{"FloatWav48kBlock1", kWav | kFloat, 48000, 2, 9000,
                               With(kPassByName, {"--block", "1", "--float"}), "out.wav", kWav | kFloat, 0, kFloatTol},
                    tRoundTrip{"ShorterThanLatencyBigBlock", kWav | kFloat, 22050, 2, 3000,
                               With(kPassByName, {"--block=10000"}), "out.wav", kWav | kPcm24, 0, kPcm24Tol},
                    tRoundTrip{"ByIndexGainUp10dB",
                               kWav | kFloat,
                               44100,
                               2,
                               12000,
                               {"--set", "2=0", "--set=9=0", "--set", "1=0.75", "--block", "100", "--float"},
                               "out.wav",
                               kWav | kFloat,
                               10,
                               kFloatTol},
                    tRoundTrip{"CaseAndSpacesInNamesGainDown10dB",
                               kWav | kFloat,
                               44100,
                               2,
                               12000,
                               {"--set", "enablecentre=No", "--set", "ENABLELIFTER  =off", "--set", "gAiN=-10 dB"},
                               "out.wav",
                               kWav | kPcm24,
                               -10,
                               kPcm24Tol},
                    tRoundTrip{"MonoFeedsBothToFlac", kWav | kPcm16, 44100, 1, 15000, kPassByName, "out.flac",
                               kFlac | kPcm16, 0, kPcm16Tol},
                    tRoundTrip{"FloatToFlacIs24Bit", kWav | kFloat, 44100, 2, 8000, kPassByName, "out.FLAC",
                               kFlac | kPcm24, 0, kPcm24Tol},
                    tRoundTrip{"FlacToAiff", kFlac | kPcm24, 32000, 2, 8000, kPassByName, "out.aiff", kAiff | kPcm24, 0,
                               kPcm24Tol}),
    Name);

// With the default settings (Remove mode) a mono file is all centre, so it is removed;
// the same material split into two different channels is not. This tells that a mono
// file reaches both inputs rather than one.
TEST(RenderMono, MonoInputIsAllCentre) {
  tooltest::tTempDir dir;
  tooltest::WriteAudio(dir / "mono.wav", tooltest::MakeSignal(kWav | kFloat, 44100, 1, 30000, 0.25f));
  tooltest::WriteAudio(dir / "stereo.wav", tooltest::MakeSignal(kWav | kFloat, 44100, 2, 30000, 0.25f));
  double changeDb[2];
  int i = 0;
  for (const char* name : {"mono", "stereo"}) {
    // Both passes write the same out.wav, so the second one finds the first one's output there; -y
    // lets it go ahead.
    const auto run = tooltest::Run(QUELLAR_RENDER_PATH, {dir / (std::string(name) + ".wav"), dir / "out.wav", "-y"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const tAudio in = tooltest::ReadAudio(dir / (std::string(name) + ".wav"));
    const tAudio out = tooltest::ReadAudio(dir / "out.wav");
    double inE = 0;
    // Puts both inputs on a two-channel footing: the single mono channel counts twice, each stereo
    // channel once.
    for (const auto& c : in.channels) inE += Energy(c) * (2.0 / in.channels.size());
    changeDb[i++] = 10 * std::log10((Energy(out.channels[0]) + Energy(out.channels[1])) / inE);
  }
  // -15 dB leaves about 3% of the energy, -6 dB about 25%; the wide gap keeps the test independent
  // of exact separation quality.
  EXPECT_LT(changeDb[0], -15.0);
  EXPECT_GT(changeDb[1], -6.0);
}

// The words of the first line of `text` that contains `key`.
std::vector<std::string> WordsOfLine(const std::string& text, const std::string& key) {
  // The match is a case-sensitive substring anywhere in the line, so a key that also occurs in an
  // earlier line picks that one.
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(key) == std::string::npos) continue;
    std::istringstream in(line);
    std::vector<std::string> words;
    // Splitting on whitespace makes the tests independent of column padding.
    for (std::string w; in >> w;) words.push_back(w);
    return words;
  }
  return {};
}

TEST(RenderInfo, ShowsIdentityLatencyAndParametersWithSettingsApplied) {
  const auto run = tooltest::Run(QUELLAR_RENDER_PATH, {"--info", "--set", "Isolate=1"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  using W = std::vector<std::string>;
  // The hex number is the four characters' ASCII codes in order: 44 D, 75 u, 52 R, 6F o.
  EXPECT_EQ(WordsOfLine(run.out, "Unique ID"), (W{"Unique", "ID", "\"DuRo\"", "0x4475526F"}));
  EXPECT_EQ(WordsOfLine(run.out, "Inputs"), (W{"Inputs", "2"}));
  // 0x19 is 0x01 + 0x08 + 0x10, three set bits for the three words.
  EXPECT_EQ(WordsOfLine(run.out, "Flags"), (W{"Flags", "0x00000019", "(editor,", "mono,", "replacing)"}));
  // Only the word count is checked, so the latency itself may change without breaking this test.
  EXPECT_EQ(WordsOfLine(run.out, "Latency").size(), 4u);
  EXPECT_EQ(WordsOfLine(run.out, "Isolate"), (W{"0", "Isolate", "Yes", "1", "Yes"}));
  // Not set on the command line, so this pins the parameter's default.
  EXPECT_EQ(WordsOfLine(run.out, "ShortNode"), (W{"15", "ShortNode", "0.3", "0.3", "0.300000"}));
}

// --preset: the table's presets by name, what each is for, --set after it
// changing it, and a name that is no preset refused with the ones there are.
TEST(RenderPresets, ListedAppliedAndOverridden) {
  const auto list = tooltest::Run(QUELLAR_RENDER_PATH, {"--preset", "list"});
  ASSERT_EQ(list.exitCode, 0) << list.err;
  for (const quellar::tPreset& p : quellar::Presets()) {
    const std::vector<std::string> words = WordsOfLine(list.out, p.Name);
    ASSERT_FALSE(words.empty()) << p.Name;
    // Holds only for preset names without spaces that no earlier line of the listing contains.
    EXPECT_EQ(words[0], p.Name);
    EXPECT_GT(words.size(), 3u) << "a line on what " << p.Name << " is for";
  }

  using W = std::vector<std::string>;
  // Options apply from left to right, so the preset stands between a setting it must override and
  // one that must override it.
  const auto info = tooltest::Run(QUELLAR_RENDER_PATH, {"--set", "Gain=0.25", "--info", "--preset", "Acappella",
                                                        "--set", "CentreWidth=0.1"});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_EQ(WordsOfLine(info.out, "Isolate"), (W{"0", "Isolate", "Yes", "1", "Yes"}));
  // Word 3, counted from 0, is the numeric value after index, name and a one-word display text.
  // at() throws on a shorter line, which fails the test instead of reading past the end.
  EXPECT_EQ(WordsOfLine(info.out, "Gain").at(3), "0.5");         // the preset's, not the earlier --set
  EXPECT_EQ(WordsOfLine(info.out, "CentreWidth").at(3), "0.1");  // the later --set wins

  // One letter short on purpose: echoing the wrong name back cannot satisfy the search for
  // "karaoke", only listing the real presets can.
  const auto wrong = tooltest::Run(QUELLAR_RENDER_PATH, {"--info", "--preset", "karaok"});
  EXPECT_EQ(wrong.exitCode, 2);
  EXPECT_NE(wrong.err.find("karaoke"), std::string::npos) << wrong.err;
}

}  // namespace
