// quellar-render on the files people have: MP3, M4A, Ogg, Opus, FLAC, WAV in and out.
// The plug-in passes the signal through, so each output must be the decoded input,
// aligned and as long, in an encoding its container holds, with title and artist kept (the
// title naming the stem).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/tool_runner.h"

namespace {

using tooltest::tAudio;

// libsndfile format words.
constexpr int kWav = 0x010000, kAiff = 0x020000, kFlac = 0x170000, kOgg = 0x200000, kMpeg = 0x230000;
constexpr int kU8 = 0x0005, kPcm16 = 0x0002, kPcm24 = 0x0003, kPcm32 = 0x0004, kFloat = 0x0006, kVorbis = 0x0060,
              kOpus = 0x0064, kMp3 = 0x0082;

const std::vector<std::string> kPass = {"--set", "EnableCentre=No", "--set", "EnableLifter=No", "--set", "Gain=0dB"};

// Error energy relative to the reference's, in dB, over the common length.
double ErrorDb(const tAudio& ref, const tAudio& out) {
  double e = 0, r = 0;
  for (size_t c = 0; c < out.channels.size(); ++c) {
    const auto& x = ref.channels[ref.channels.size() == 1 ? 0 : c];
    for (size_t i = 0; i < std::min(x.size(), out.channels[c].size()); ++i) {
      const double d = double(out.channels[c][i]) - x[i];
      e += d * d;
      r += double(x[i]) * x[i];
    }
  }
  return 10 * std::log10(e / r + 1e-30);
}

struct tFormatCase {
  const char* name;
  std::string input;        // a fixture, or a file written here from `writeFormat`
  int writeFormat, rate, channels;
  const char* outName;
  int expectFormat;         // 0: not a libsndfile-readable check (lossy outputs are decoded)
  int expectRate;
  double maxErrorDb;        // against the decoded input
  bool tagged;              // the input has title and artist
};
void PrintTo(const tFormatCase& c, std::ostream* os) { *os << c.name; }

class RenderFormats : public testing::TestWithParam<tFormatCase> {};

TEST_P(RenderFormats, OutputIsTheDecodedInputInAnEncodingItsContainerHolds) {
  const tFormatCase& c = GetParam();
  tooltest::tTempDir dir;
  std::string in = c.input;
  if (c.writeFormat) {
    in = dir / c.input;
    tooltest::WriteAudio(in, tooltest::MakeSignal(c.writeFormat, c.rate, c.channels, 30000, 0.3f));
  }
  std::string title, artist;
  const tAudio source = tooltest::DecodeAudio(in, &title, &artist);
  std::vector<std::string> args = {in, dir / c.outName};
  args.insert(args.end(), kPass.begin(), kPass.end());
  const tooltest::tRun run = tooltest::Run(QUELLAR_RENDER_PATH, args);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");

  std::string outTitle, outArtist;
  const tAudio out = tooltest::DecodeAudio(dir / c.outName, &outTitle, &outArtist);
  if (c.expectFormat) {
    EXPECT_EQ(tooltest::ReadAudio(dir / c.outName).format, c.expectFormat);
  }
  EXPECT_EQ(out.sampleRate, c.expectRate);
  ASSERT_EQ(out.channels.size(), 2u);
  if (c.expectRate == source.sampleRate) {
    EXPECT_EQ(out.Frames(), source.Frames());
    EXPECT_LT(ErrorDb(source, out), c.maxErrorDb);
  } else {  // a new rate: as long in time, to a frame
    EXPECT_NEAR(double(out.Frames()), double(source.Frames()) * c.expectRate / source.sampleRate, 2.0);
  }
  if (c.tagged) {
    EXPECT_EQ(outTitle, title + " (Instrumental)");
    EXPECT_EQ(outArtist, artist);
  }
}

const std::string kTone = std::string(TOOLS_FIXTURES) + "/tone.m4a";  // AAC, tagged

INSTANTIATE_TEST_SUITE_P(
    Files, RenderFormats,
    testing::Values(
        // Lossy in: 24-bit PCM out, equal to the decoded input to 24 bits.
        tFormatCase{"M4aToFlac", kTone, 0, 0, 0, "out.flac", kFlac | kPcm24, 44100, -110, true},
        tFormatCase{"M4aToWav", kTone, 0, 0, 0, "out.wav", kWav | kPcm24, 44100, -110, true},
        tFormatCase{"Mp3ToWav", "in.mp3", kMpeg | kMp3, 44100, 2, "out.wav", kWav | kPcm24, 44100, -120, false},
        tFormatCase{"MonoMp3ToAiff", "in.mp3", kMpeg | kMp3, 48000, 1, "out.aiff", kAiff | kPcm24, 48000, -120, false},
        tFormatCase{"OggToWav", "in.ogg", kOgg | kVorbis, 44100, 2, "out.wav", kWav | kPcm24, 44100, -120, false},
        tFormatCase{"OpusToFlac", "in.opus", kOgg | kOpus, 48000, 2, "out.flac", kFlac | kPcm24, 48000, -120, false},
        // PCM keeps its depth where the container holds it.
        tFormatCase{"Wav8Bit", "in.wav", kWav | kU8, 22050, 2, "out.wav", kWav | kU8, 22050, -25, false},
        tFormatCase{"Wav32BitToFlac24", "in.wav", kWav | kPcm32, 44100, 2, "out.flac", kFlac | kPcm24, 44100, -120,
                    false},
        tFormatCase{"FlacToMp3", "in.flac", kFlac | kPcm16, 44100, 2, "out.mp3", 0, 44100, -20, false},
        tFormatCase{"M4aToMp3KeepsTags", kTone, 0, 0, 0, "out.mp3", 0, 44100, -20, true},
        tFormatCase{"M4aToOggKeepsTags", kTone, 0, 0, 0, "out.ogg", 0, 44100, -20, true},
        // Opus takes 48 kHz: a 44.1 kHz input is converted on the way.
        tFormatCase{"WavToOpusAt48k", "in.wav", kWav | kPcm16, 44100, 2, "out.opus", 0, 48000, 0, false},
        tFormatCase{"Wav96kToMp3At48k", "in.wav", kWav | kPcm24, 96000, 2, "out.mp3", 0, 48000, 0, false}),
    [](const testing::TestParamInfo<tFormatCase>& info) { return std::string(info.param.name); });

// Float input gives 24-bit PCM unless --float asks for float.
TEST(RenderFormats, FloatOnlyWhenAskedFor) {
  tooltest::tTempDir dir;
  tooltest::WriteAudio(dir / "in.wav", tooltest::MakeSignal(kWav | kFloat, 44100, 2, 5000, 0.3f));
  for (const auto& [extra, format] : {std::pair<const char*, int>{"", kWav | kPcm24}, {"--float", kWav | kFloat}}) {
    SCOPED_TRACE(extra);
    std::vector<std::string> args = {dir / "in.wav", dir / "out.wav", "-y"};
    if (*extra) args.push_back(extra);
    const auto run = tooltest::Run(QUELLAR_RENDER_PATH, args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(tooltest::ReadAudio(dir / "out.wav").format, format);
  }
}

}  // namespace
