// quellar-render on damaged inputs: what is lost becomes silence of its length, so the
// output keeps the input's length and stays aligned with it; samples that are not
// numbers become silence; a rate no one records at is refused; and each finding is
// one line on stderr.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/damaged_audio.h"
#include "support/tool_runner.h"
#include "renderer/lib/sound_file.h"

namespace {

using tooltest::tAudio;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The lines of stderr that are notes about `input`.
// The lines said about the input (a clipping report is said of an output).
size_t NoteLines(const std::string& err) {
  size_t n = 0;
  for (size_t at = 0; (at = err.find("quellar-render: ", at)) != std::string::npos; ++at)
    n += err.find(" samples clipped ", at) > err.find('\n', at);
  return n;
}

TEST(RenderDamage, SamplesThatAreNotNumbersBecomeSilence) {
  for (const char* ext : {"wav", "mp3"}) {
    SCOPED_TRACE(ext);
    tooltest::tTempDir dir;
    tAudio in = tooltest::MakeCentreSignal(qhost::kFormatWavFloat, 44100, 2.0, 440);
    in.channels[0][55125] = std::numeric_limits<float>::quiet_NaN();  // at 1.25 s
    in.channels[1][60000] = std::numeric_limits<float>::infinity();
    tooltest::WriteAudio(dir / "in.wav", in);
    const std::string out = dir / (std::string("out.") + ext);
    const auto run = tooltest::Run(QUELLAR_RENDER_PATH, {dir / "in.wav", out, "--set", "Isolate=Yes", "-q"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.err,
                         "in.wav: 2 samples were not numbers (NaN or infinite) and were made silent; the "
                         "first at 0:01.250 (sample 55125)"))
        << run.err;
    EXPECT_EQ(NoteLines(run.err), 1u) << run.err;
    const tAudio got = tooltest::DecodeAudio(out);
    size_t loud = 0;
    for (const auto& c : got.channels)
      for (float x : c) {
        ASSERT_TRUE(std::isfinite(x));
        loud += std::fabs(x) > 0.95f;
      }
    EXPECT_EQ(loud, 0u);  // the signal peaks near 0.4
  }
}

// The input and the render of it, as the tool reads them back; centre in, Isolate out,
// so that the output is close to the input.
struct tRendered {
  tooltest::tRun run;
  tAudio out;
};

tRendered RenderIsolated(const tooltest::tTempDir& dir, const std::string& name) {
  tRendered r;
  r.run = tooltest::Run(QUELLAR_RENDER_PATH, {dir / name, dir / (name + ".wav"), "--set", "Isolate=Yes", "-q"});
  if (r.run.exitCode == 0) r.out = tooltest::ReadAudio(dir / (name + ".wav"));
  return r;
}

TEST(RenderDamage, DamagedMp3KeepsItsLengthAndAlignment) {
  tooltest::tTempDir dir;
  tooltest::WriteAudio(dir / "clean.mp3", tooltest::MakeCentreSignal(tooltest::kFormatMp3, 44100, 2.0, 330));
  const std::string clean = tooltest::ReadBytes(dir / "clean.mp3");
  const size_t middle = clean.size() / 2;
  std::string garbage = clean, zeroed = clean, twice = clean;
  std::mt19937 random(7);
  for (size_t i = middle; i < middle + 600; ++i) garbage[i] = static_cast<char>(random());
  for (size_t i = middle; i < middle + 600; ++i) zeroed[i] = 0;
  for (size_t at : {clean.size() / 4, middle})
    for (size_t i = at; i < at + 300; ++i) twice[i] = static_cast<char>(random());
  struct tCase {
    const char* name;
    std::string bytes;
  };
  const std::vector<tCase> cases = {{"garbage.mp3", garbage}, {"zeroed.mp3", zeroed}, {"twice.mp3", twice}};
  const tRendered reference = RenderIsolated(dir, "clean.mp3");
  ASSERT_EQ(reference.run.exitCode, 0) << reference.run.err;
  EXPECT_EQ(reference.run.err, "");
  const size_t frames = reference.out.Frames();
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tooltest::WriteBytes(dir / c.name, c.bytes);
    const tRendered damaged = RenderIsolated(dir, c.name);
    ASSERT_EQ(damaged.run.exitCode, 0) << damaged.run.err;
    EXPECT_TRUE(Contains(damaged.run.err, " s of silence, the first at 0:0")) << damaged.run.err;
    EXPECT_EQ(NoteLines(damaged.run.err), 1u) << damaged.run.err;
    EXPECT_NEAR(static_cast<double>(damaged.out.Frames()), static_cast<double>(frames), 1152.0);
    // After the damage (the last half second but its end), the two line up to the sample.
    double correlation = 0;
    const int lag = tooltest::BestLag(reference.out.channels[0], damaged.out.channels[0], frames - 26000, frames - 4000,
                                      1500, &correlation);
    EXPECT_EQ(lag, 0);
    EXPECT_GT(correlation, 0.9);
  }
}

// A clean Ogg Vorbis file whose encoder switched block sizes (drum-like bursts over a
// tone): the frames next to each switch carry timestamps a little off, one ahead and
// the next behind, which is no damage. Its output is exactly as long as its audio, with
// nothing said (each such step was once taken for a gap and filled with silence).
TEST(RenderDamage, OggVorbisBlockSwitchesAreNoGaps) {
  tooltest::tTempDir dir;
  const int rate = 44100;
  const size_t n = 4 * rate;
  tAudio in;
  in.format = 0x200060;  // Ogg Vorbis
  in.sampleRate = rate;
  in.channels.assign(2, std::vector<float>(n));
  std::mt19937 random(3);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  for (size_t i = 0; i < n; ++i) {
    const float tone = 0.1f * static_cast<float>(std::sin(2 * 3.14159265 * 220 * double(i) / rate));
    const size_t sinceBurst = i % (rate / 5);
    const float burst = sinceBurst < 400 ? 0.4f * noise(random) : 0.0f;
    in.channels[0][i] = tone + burst;
    in.channels[1][i] = tone - burst;
  }
  tooltest::WriteAudio(dir / "drums.ogg", in);
  const size_t frames = tooltest::ReadAudio(dir / "drums.ogg").Frames();  // through libsndfile
  const tRendered out = RenderIsolated(dir, "drums.ogg");
  ASSERT_EQ(out.run.exitCode, 0) << out.run.err;
  EXPECT_EQ(NoteLines(out.run.err), 0u) << out.run.err;
  EXPECT_EQ(out.out.Frames(), frames);
}

// A tone's frequency from its zero crossings over [from, to).
double ToneHz(const std::vector<float>& x, size_t from, size_t to, int rate) {
  int crossings = 0;
  for (size_t i = from + 1; i < to; ++i) crossings += (x[i - 1] < 0) != (x[i] < 0);
  return crossings / 2.0 * rate / static_cast<double>(to - from);
}

TEST(RenderDamage, TruncatedAndJoinedMp3sAreReadAndSaidSo) {
  tooltest::tTempDir dir;
  // Pure tones, for their frequency: 2 s at 44.1 kHz, then 1 s at 48 kHz.
  auto tone = [](int rate, double seconds) {
    tAudio a{tooltest::kFormatMp3, rate, {std::vector<float>(static_cast<size_t>(rate * seconds))}};
    for (size_t i = 0; i < a.Frames(); ++i)
      a.channels[0][i] = static_cast<float>(0.4 * std::sin(2 * M_PI * 1000.0 * i / rate));
    a.channels.push_back(a.channels[0]);
    return a;
  };
  tooltest::WriteAudio(dir / "a.mp3", tone(44100, 2.0));
  tooltest::WriteAudio(dir / "b.mp3", tone(48000, 1.0));
  const std::string a = tooltest::ReadBytes(dir / "a.mp3");
  tooltest::WriteBytes(dir / "cut.mp3", a.substr(0, a.size() / 2));
  tooltest::WriteBytes(dir / "joined.mp3", a + tooltest::ReadBytes(dir / "b.mp3"));

  const tRendered cut = RenderIsolated(dir, "cut.mp3");
  ASSERT_EQ(cut.run.exitCode, 0) << cut.run.err;
  EXPECT_TRUE(Contains(cut.run.err, "cut.mp3: ends early: the file stops at 0:00.")) << cut.run.err;
  EXPECT_TRUE(Contains(cut.run.err, " of the 0:02.0 its header gives")) << cut.run.err;

  const tRendered joined = RenderIsolated(dir, "joined.mp3");
  ASSERT_EQ(joined.run.exitCode, 0) << joined.run.err;
  EXPECT_TRUE(Contains(joined.run.err, "joined.mp3: the sample rate changes at 0:02.0")) << joined.run.err;
  EXPECT_TRUE(Contains(joined.run.err, " from 44100 Hz to 48000 Hz; converted to 44100 Hz")) << joined.run.err;
  EXPECT_EQ(joined.out.sampleRate, 44100);
  EXPECT_NEAR(static_cast<double>(joined.out.Frames()), 3.0 * 44100, 3 * 1152.0);
  // The 48 kHz part plays at its own speed: still 1 kHz, not 1088 Hz.
  const size_t n = joined.out.Frames();
  EXPECT_NEAR(ToneHz(joined.out.channels[0], n - 30000, n - 5000, 44100), 1000.0, 10.0);
  EXPECT_NEAR(ToneHz(joined.out.channels[0], 10000, 60000, 44100), 1000.0, 10.0);
  // A mono part after a stereo one: converted to stereo, as loud in both channels.
  tAudio mono = tone(44100, 1.0);
  mono.channels.pop_back();
  tooltest::WriteAudio(dir / "mono.mp3", mono);
  tooltest::WriteBytes(dir / "layouts.mp3", a + tooltest::ReadBytes(dir / "mono.mp3"));
  const tRendered layouts = RenderIsolated(dir, "layouts.mp3");
  ASSERT_EQ(layouts.run.exitCode, 0) << layouts.run.err;
  EXPECT_TRUE(Contains(layouts.run.err, "layouts.mp3: the channel layout changes at 0:02.0")) << layouts.run.err;
  EXPECT_TRUE(Contains(layouts.run.err, " from stereo to mono; converted to stereo")) << layouts.run.err;
  // Each part keeps its encoder's delay, padding and header frame: a few frames more.
  EXPECT_NEAR(static_cast<double>(layouts.out.Frames()), 3.0 * 44100, 4 * 1152.0);
  const size_t m = layouts.out.Frames();
  double left = 0, right = 0;
  for (size_t i = m - 30000; i < m - 5000; ++i) {
    left += std::fabs(layouts.out.channels[0][i]);
    right += std::fabs(layouts.out.channels[1][i]);
  }
  EXPECT_GT(left, 1000.0);  // the tone, not silence
  EXPECT_NEAR(left / right, 1.0, 0.05);
}

// The rate field of a WAV's header (and the bytes per second after it) set to `rate`.
std::string WavAtRate(const std::string& wav, uint32_t rate) {
  return tooltest::PatchWord(tooltest::PatchWord(wav, 24, rate), 28, rate * 4);
}

TEST(RenderDamage, RatesOutsideWhatTheEngineTakesAreRefused) {
  tooltest::tTempDir dir;
  tooltest::WriteAudio(dir / "base.wav", tooltest::MakeSignal(qhost::kFormatWavPcm16, 44100, 2, 2000, 0.3f));
  const std::string base = tooltest::ReadBytes(dir / "base.wav");
  struct tCase {
    uint32_t rate;
    bool accepted;
  };
  for (const tCase& c :
       std::vector<tCase>{{1000000000, false}, {7999, false}, {384001, false}, {8000, true}, {384000, true}}) {
    SCOPED_TRACE(c.rate);
    const std::string in = dir / ("r" + std::to_string(c.rate) + ".wav");
    tooltest::WriteBytes(in, WavAtRate(base, c.rate));
    const auto run = tooltest::Run(QUELLAR_RENDER_PATH, {in, in + ".mp3", "-q"});
    if (c.accepted) {
      EXPECT_EQ(run.exitCode, 0) << run.err;
    } else {
      EXPECT_NE(run.exitCode, 0);
      EXPECT_TRUE(
          Contains(run.err, "its sample rate of " + std::to_string(c.rate) + " Hz is outside 8000 to 384000 Hz"))
          << run.err;
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    }
  }
}

}  // namespace
