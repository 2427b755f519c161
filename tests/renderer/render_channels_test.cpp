// quellar-render on files of one to eight channels: a surround file's centre channel is
// its centre (the centre stem is that channel, the instrumental the rest downmixed), one
// without a centre is downmixed to stereo, and a mono file is said to be all centre.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/damaged_audio.h"
#include "support/tool_runner.h"

namespace {

using tooltest::tAudio;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

double Rms(const std::vector<float>& x) {
  double sum = 0;
  for (float v : x) sum += static_cast<double>(v) * v;
  return x.empty() ? 0 : std::sqrt(sum / static_cast<double>(x.size()));
}

constexpr double kToneRms = 0.3 / M_SQRT2;

// A 1 kHz tone in channel `toneIn` of `channels`, silence in the others.
tAudio ToneIn(int channels, int toneIn) {
  tAudio a{0, 44100, std::vector<std::vector<float>>(static_cast<size_t>(channels), std::vector<float>(22050))};
  for (size_t i = 0; i < 22050; ++i)
    a.channels[static_cast<size_t>(toneIn)][i] = static_cast<float>(0.3 * std::sin(2 * M_PI * 1000.0 * i / 44100));
  return a;
}

struct tLayoutCase {
  const char* name;
  uint32_t mask;
  int channels;
  int toneIn;
  // The expected level of the tone in each output channel, as a factor of the tone's
  // (negative: only "clearly less than in the other stem", for the plug-in's judgement).
  double centreL, centreR, restL, restR;
};

TEST(RenderChannels, SurroundCentreIsTheCentreStemAndTheRestTheInstrumental) {
  const double k = M_SQRT1_2;
  const std::vector<tLayoutCase> cases = {
      {"5.1 centre", 0x60F, 6, 2, 1, 1, 0, 0},
      {"5.1 left", 0x60F, 6, 0, 0, 0, 1, 0},
      {"5.1 right surround", 0x60F, 6, 5, 0, 0, 0, k},
      {"5.1 LFE", 0x60F, 6, 3, 0, 0, 0, 0},
      {"7.1 centre", 0x63F, 8, 2, 1, 1, 0, 0},
      {"7.1 left back", 0x63F, 8, 4, 0, 0, k, 0},
      {"3.0 right", 0x7, 3, 1, 0, 0, 0, 1},
  };
  for (const char* quality : {"default", "high"})
    for (const tLayoutCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", quality " + quality);
      tooltest::tTempDir dir;
      tooltest::WriteMaskedWav(dir / "in.wav", ToneIn(c.channels, c.toneIn), c.mask);
      const auto run = tooltest::Run(QUELLAR_RENDER_PATH, {"--stems", "--quality", quality, "-q", dir / "in.wav"});
      ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
      EXPECT_TRUE(Contains(run.out, "its centre channel is the centre")) << run.out;
      const tAudio centre = tooltest::ReadAudio(dir / "in.centre.wav");
      const tAudio rest = tooltest::ReadAudio(dir / "in.instrumental.wav");
      ASSERT_EQ(centre.channels.size(), 2u);
      ASSERT_EQ(centre.Frames(), 22050u);
      ASSERT_EQ(rest.Frames(), 22050u);
      const double expected[] = {c.centreL, c.centreR, c.restL, c.restR};
      const double got[] = {Rms(centre.channels[0]), Rms(centre.channels[1]), Rms(rest.channels[0]),
                            Rms(rest.channels[1])};
      for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i] / kToneRms, expected[i], 0.01) << "output channel " << i;
    }
}

TEST(RenderChannels, GainAppliesToTheCentreChannel) {
  tooltest::tTempDir dir;
  tooltest::WriteMaskedWav(dir / "in.wav", ToneIn(6, 2), 0x60F);
  const auto run = tooltest::Run(QUELLAR_RENDER_PATH,
                                 {dir / "in.wav", dir / "out.wav", "--set", "Isolate=Yes", "--set", "Gain=-6dB", "-q"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(Contains(run.err, "in.wav: 6 channels (5.1(side)): its centre channel is the centre")) << run.err;
  const tAudio out = tooltest::ReadAudio(dir / "out.wav");
  EXPECT_NEAR(Rms(out.channels[0]) / kToneRms, 0.501, 0.01);
  EXPECT_NEAR(Rms(out.channels[1]) / kToneRms, 0.501, 0.01);
}

// Files without a centre channel go through the plug-in or the separator as stereo: a
// quad file downmixed, mono and stereo as they are.
TEST(RenderChannels, OtherLayoutsRenderAsStereo) {
  struct tCase {
    const char* name;
    uint32_t mask;  // 0: a plain WAV
    int channels, toneIn;
    const char* note;  // in the summary under the file; null when none
  };
  const std::vector<tCase> cases = {
      {"mono", 0, 1, 0, "a mono file is all centre, so its instrumental is near silent"},
      {"stereo", 0, 2, 0, nullptr},
      {"quad", 0x33, 4, 2, "4 channels (quad): downmixed to stereo"},
  };
  for (const char* quality : {"default", "high"})
    for (const tCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", quality " + quality);
      tooltest::tTempDir dir;
      tAudio in = ToneIn(c.channels, c.toneIn);
      in.format = 0x010002;
      if (c.mask)
        tooltest::WriteMaskedWav(dir / "in.wav", in, c.mask);
      else
        tooltest::WriteAudio(dir / "in.wav", in);
      const auto run = tooltest::Run(QUELLAR_RENDER_PATH, {"--stems", "--quality", quality, dir / "in.wav"});
      ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
      if (c.note)
        EXPECT_TRUE(Contains(run.out, dir / "in.wav:\n  " + c.note + "\n")) << run.out;
      else
        EXPECT_FALSE(Contains(run.out, "in.wav:\n")) << run.out;
      const tAudio centre = tooltest::ReadAudio(dir / "in.centre.wav");
      const tAudio rest = tooltest::ReadAudio(dir / "in.instrumental.wav");
      ASSERT_EQ(rest.Frames(), 22050u);
      const double c0 = Rms(centre.channels[0]) + Rms(centre.channels[1]);
      const double r0 = Rms(rest.channels[0]) + Rms(rest.channels[1]);
      if (c.channels == 1)
        EXPECT_GT(c0, 10 * r0);  // all centre
      else
        EXPECT_GT(r0, 3 * c0);  // one side only: not centre
    }
}

}  // namespace
