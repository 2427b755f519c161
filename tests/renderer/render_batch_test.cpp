// quellar-render on many files at once and on both stems: what is written where, what
// is left out and said so, failures that do not stop the others, and the summary.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/tool_runner.h"
#include "tests/support/signal_energy.h"

namespace {

using testsupport::Energy;

namespace fs = std::filesystem;
using tooltest::tAudio;

constexpr int kWav16 = 0x010002, kFlac16 = 0x170002;

// Every file under `root`, as paths relative to it, sorted.
std::vector<std::string> Tree(const std::string& root) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) names.push_back(fs::relative(e.path(), root).string());
  std::sort(names.begin(), names.end());
  return names;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The same signal in both channels is all centre: Isolate keeps it and Remove takes it
// out, so the stems must add up to the input, sample for sample: aligned with it and
// with each other, and as long.
TEST(RenderStems, AddUpToTheInputAlignedAndAsLong) {
  tooltest::tTempDir dir;
  tAudio in = tooltest::MakeSignal(kWav16, 44100, 1, 30000, 0.3f);
  in.channels.push_back(in.channels[0]);
  tooltest::WriteAudio(dir / "song.wav", in);
  const auto run = tooltest::Run(QUELLAR_RENDER_PATH, {"--stems", dir / "song.wav"});
  ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"song.centre.wav", "song.instrumental.wav", "song.wav"}));
  const tAudio centre = tooltest::ReadAudio(dir / "song.centre.wav");
  const tAudio rest = tooltest::ReadAudio(dir / "song.instrumental.wav");
  ASSERT_EQ(centre.Frames(), in.Frames());
  ASSERT_EQ(rest.Frames(), in.Frames());
  const double inE = Energy(in.channels[0]);
  std::vector<float> sumError(in.Frames()), centreError(in.Frames());
  for (size_t i = 0; i < in.Frames(); ++i) {
    sumError[i] = centre.channels[0][i] + rest.channels[0][i] - in.channels[0][i];
    centreError[i] = centre.channels[0][i] - in.channels[0][i];
  }
  EXPECT_LT(10 * std::log10(Energy(sumError) / inE), -40);
  EXPECT_LT(10 * std::log10(Energy(centreError) / inE), -25);
  EXPECT_LT(10 * std::log10(Energy(rest.channels[0]) / inE), -20);
  // One frame off is far worse: the alignment is to the sample.
  for (int lag : {-1, 1}) {
    std::vector<float> shifted;
    for (size_t i = 100; i + 100 < in.Frames(); ++i) shifted.push_back(centre.channels[0][i + lag] - in.channels[0][i]);
    EXPECT_GT(10 * std::log10(Energy(shifted) / inE), -20) << "lag " << lag;
  }
}

class RenderBatch : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(in_ / "sub");
    tooltest::WriteAudio(in_ / "a.wav", tooltest::MakeSignal(kWav16, 44100, 2, 8000, 0.3f));
    tooltest::WriteAudio(in_ / "sub/b.flac", tooltest::MakeSignal(kFlac16, 48000, 1, 6000, 0.3f));
    std::ofstream(in_ / "broken.mp3") << "not audio at all";
    std::ofstream(in_ / "notes.txt") << "lyrics";
    tooltest::WriteAudio(in_ / "c.instrumental.wav", tooltest::MakeSignal(kWav16, 44100, 2, 1000, 0.3f));
  }
  tooltest::tRun Render(std::vector<std::string> args) {
    args.insert(args.begin(), {in_.string(), "--out", out_.string(), "-j", "2"});
    return tooltest::Run(QUELLAR_RENDER_PATH, args);
  }

  tooltest::tTempDir dir_;
  fs::path in_ = dir_ / "music", out_ = dir_ / "out";
};

TEST_F(RenderBatch, AFolderGivesBothStemsOfEveryFileAndSaysWhatItLeftOutAndWhatFailed) {
  const auto run = Render({"--stems"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(Tree(out_), (std::vector<std::string>{"a.centre.wav", "a.instrumental.wav", "sub/b.centre.flac",
                                                  "sub/b.instrumental.flac"}));
  // The failure: one line on stderr as it happens, and again at the end.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_TRUE(Contains(run.err, "broken.mp3: unsupported audio file")) << run.err;
  for (const char* line :
       {"Wrote 4 files from 2 inputs:", "out/a.instrumental.wav", "out/sub/b.centre.flac",
        "Left out 1 file that is not audio: notes.txt", "Left out 1 output of an earlier run: c.instrumental.wav",
        "Failed 1 of 3 inputs:", "broken.mp3: unsupported audio file"})
    EXPECT_TRUE(Contains(run.out, line)) << line << "\n" << run.out;
  const tAudio b = tooltest::ReadAudio((out_ / "sub/b.centre.flac").string());
  EXPECT_EQ(b.sampleRate, 48000);
  EXPECT_EQ(b.Frames(), 6000u);
}

// Running a batch again (after it was stopped, say) writes only what is missing: what
// exists is skipped and said so, not counted as a failure; -y replaces it.
TEST_F(RenderBatch, ExistingOutputsAreSkippedAndReplacedOnlyWithForce) {
  fs::remove(in_ / "broken.mp3");
  ASSERT_EQ(Render({"--stems"}).exitCode, 0);
  const std::string first = tooltest::ReadBytes((out_ / "a.instrumental.wav").string());
  std::ofstream(out_ / "a.instrumental.wav") << "kept";
  fs::remove(out_ / "sub/b.centre.flac");
  const auto again = Render({"--stems"});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.err, "");
  for (const char* line :
       {"Wrote 1 file from 1 input:", "out/sub/b.centre.flac", "Skipped 3 outputs that exist (-y replaces them): "})
    EXPECT_TRUE(Contains(again.out, line)) << line << "\n" << again.out;
  EXPECT_EQ(tooltest::ReadBytes((out_ / "a.instrumental.wav").string()), "kept");
  EXPECT_TRUE(fs::exists(out_ / "sub/b.centre.flac"));
  const auto forced = Render({"--stems", "-y"});
  EXPECT_EQ(forced.exitCode, 0) << forced.err;
  EXPECT_TRUE(Contains(forced.out, "Wrote 4 files from 2 inputs:")) << forced.out;
  EXPECT_EQ(tooltest::ReadBytes((out_ / "a.instrumental.wav").string()), first);
}

// A preset chooses a mode; --stems writes both, whatever the preset chose. The README's
// examples, run in order, each write what the other did not.
TEST_F(RenderBatch, PresetsAndStemsWorkTogether) {
  const std::string song = (in_ / "a.wav").string();
  const auto acappella = tooltest::Run(QUELLAR_RENDER_PATH, {"--preset", "acappella", song, "-q"});
  ASSERT_EQ(acappella.exitCode, 0) << acappella.err;
  EXPECT_TRUE(fs::exists(in_ / "a.centre.wav"));
  const std::string centre = tooltest::ReadBytes((in_ / "a.centre.wav").string());
  for (const char* preset : {"acappella", "karaoke"}) {
    const auto both = tooltest::Run(QUELLAR_RENDER_PATH, {"--preset", preset, "--stems", song, "-q"});
    EXPECT_EQ(both.exitCode, 0) << preset << ": " << both.err;
  }
  EXPECT_TRUE(fs::exists(in_ / "a.instrumental.wav"));
  EXPECT_EQ(tooltest::ReadBytes((in_ / "a.centre.wav").string()), centre);
  const auto high = tooltest::Run(QUELLAR_RENDER_PATH, {"--quality", "high", "--stems", song});
  EXPECT_EQ(high.exitCode, 0) << high.err;
  EXPECT_TRUE(Contains(high.out, "Skipped 2 outputs that exist")) << high.out;
  // A mode set by hand still contradicts --stems.
  const auto contradiction = tooltest::Run(QUELLAR_RENDER_PATH, {"--stems", "--set", "Mode=Isolate", song});
  EXPECT_EQ(contradiction.exitCode, 2);
  EXPECT_TRUE(Contains(contradiction.err, "leave out --set ")) << contradiction.err;
}

// What a killed run (kill -9) left is recognised by its writer's process being gone and
// removed by the next run into that folder; nothing else is touched.
TEST_F(RenderBatch, ClearsWhatAKilledRunLeftAndNothingElse) {
  fs::remove(in_ / "broken.mp3");
  fs::create_directories(out_);
  const pid_t gone = [] {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;  // no longer runs
  }();
  // Killed, and not yet waited for by anyone: a zombie, which writes no more either.
  const pid_t zombie = fork();
  if (zombie == 0) _exit(0);
  usleep(100000);
  const std::string stale = ".a.instrumental.wav.quellar-" + std::to_string(gone) + ".Ab12Cd";
  const std::string staleZombie = ".a.centre.wav.quellar-" + std::to_string(zombie) + ".Ab12Cd";
  const std::string live = ".a.instrumental.wav.quellar-" + std::to_string(getpid()) + ".Ab12Cd";
  const std::vector<std::string> others = {live, ".a.instrumental.wav.quellar-x.Ab12Cd", ".hidden",
                                           "notes.quellar-1.Ab12Cd"};
  std::ofstream(out_ / stale) << "half a file";
  std::ofstream(out_ / staleZombie) << "half a file";
  for (const auto& name : others) std::ofstream(out_ / name) << "not ours to remove";
  const auto run = Render({});
  waitpid(zombie, nullptr, 0);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(Contains(run.out, "Removed 2 unfinished files left by an interrupted run")) << run.out;
  EXPECT_FALSE(fs::exists(out_ / stale));
  EXPECT_FALSE(fs::exists(out_ / staleZombie));
  for (const auto& name : others) EXPECT_TRUE(fs::exists(out_ / name)) << name;
}

// Files and folders get the permissions the user's umask gives, also when several
// workers make them at once (reading the umask means setting it, so it is read once).
TEST_F(RenderBatch, OutputsTakeTheUmasksPermissions) {
  fs::remove(in_ / "broken.mp3");
  for (const char* sub : {"x", "y", "z"}) {
    fs::create_directories(in_ / sub);
    for (const char* name : {"1.wav", "2.wav"})
      tooltest::WriteAudio((in_ / sub / name).string(), tooltest::MakeSignal(kWav16, 22050, 2, 2000, 0.3f));
  }
  const mode_t before = umask(027);
  const auto run = Render({"--stems", "-j", "4", "-q"});
  umask(before);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(out_)) {
    struct stat st {};
    ASSERT_EQ(stat(e.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, e.is_directory() ? 0750u : 0640u) << e.path();
    files += e.is_regular_file();
  }
  EXPECT_EQ(files, 16u);
}

// --summary: the same account for scripts, as JSON.
TEST_F(RenderBatch, WritesASummaryForScripts) {
  fs::create_directories(out_);
  std::ofstream(out_ / "a.instrumental.wav") << "kept";
  const auto run = Render({"--summary", dir_ / "summary.json", "-q"});
  EXPECT_EQ(run.exitCode, 1);
  const std::string json = tooltest::ReadBytes(dir_ / "summary.json");
  for (const std::string& part : std::vector<std::string>{
           "\"input\": \"" + (in_ / "a.wav").string() + "\", \"status\": \"skipped\"",
           "\"skipped\": [\"" + (out_ / "a.instrumental.wav").string() + "\"]",
           "\"input\": \"" + (in_ / "sub/b.flac").string() + "\", \"status\": \"rendered\"",
           "\"written\": [\"" + (out_ / "sub/b.instrumental.flac").string() + "\"]", "\"status\": \"failed\"",
           "\"error\": \"unsupported audio file ", "\"not_audio\": [\"", "\"failed\": 1"})
    EXPECT_TRUE(Contains(json, part)) << part << "\n" << json;
}

TEST_F(RenderBatch, OutputsGoBesideTheInputsNamedByModeInTheFormatAsked) {
  const auto run = tooltest::Run(QUELLAR_RENDER_PATH, {(in_ / "a.wav").string(), (in_ / "sub/b.flac").string(), "--set",
                                                       "Mode=Isolate", "--format", "mp3", "--quiet"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(fs::exists(in_ / "a.centre.mp3"));
  EXPECT_TRUE(fs::exists(in_ / "sub/b.centre.mp3"));
}

TEST_F(RenderBatch, NeverWritesOverAnInputNorTwiceIntoOneOutput) {
  fs::create_directories(dir_ / "other");
  tooltest::WriteAudio(dir_ / "other/a.wav", tooltest::MakeSignal(kWav16, 44100, 2, 3000, 0.3f));
  tooltest::WriteAudio(in_ / "c.wav", tooltest::MakeSignal(kWav16, 44100, 2, 3000, 0.3f));
  const std::string earlier = tooltest::ReadBytes((in_ / "c.instrumental.wav").string());
  // c.wav's output would be c.instrumental.wav, itself an input of this run; the second
  // a.wav would write where the first one does.
  const auto run = tooltest::Run(QUELLAR_RENDER_PATH, {(in_ / "c.wav").string(), (in_ / "c.instrumental.wav").string(),
                                                       (in_ / "a.wav").string(), dir_ / "other/a.wav", "-y", "-q"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(Contains(run.err, "refusing to overwrite the input")) << run.err;
  EXPECT_EQ(tooltest::ReadBytes((in_ / "c.instrumental.wav").string()), earlier);
  const auto twice = tooltest::Run(QUELLAR_RENDER_PATH,
                                   {(in_ / "a.wav").string(), dir_ / "other/a.wav", "--out", dir_ / "flat", "-q"});
  EXPECT_EQ(twice.exitCode, 1);
  EXPECT_TRUE(Contains(twice.err, "would write " + dir_ / "flat/a.instrumental.wav")) << twice.err;
  EXPECT_TRUE(fs::exists(dir_ / "flat/a.instrumental.wav"));
}

// On a terminal: a bar per file and one for the run, with the time left, cleared at the
// end; through a pipe (every other test here) nothing of it.
TEST_F(RenderBatch, ShowsProgressOnATerminalOnly) {
  fs::remove(in_ / "broken.mp3");
  const auto run = tooltest::RunInTerminal(QUELLAR_RENDER_PATH, {in_.string(), "--out", out_.string(), "-j", "1"});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_TRUE(Contains(run.out, "of 2 files")) << run.out;
  EXPECT_TRUE(Contains(run.out, "%")) << run.out;
  EXPECT_TRUE(Contains(run.out, "\x1b[J")) << run.out;  // cleared
  EXPECT_TRUE(Contains(run.out, "Wrote 2 files")) << run.out;
  fs::remove_all(out_);
  const auto quiet = tooltest::RunInTerminal(QUELLAR_RENDER_PATH, {in_.string(), "--out", out_.string(), "-q"});
  EXPECT_EQ(quiet.exitCode, 0) << quiet.out;
  EXPECT_FALSE(Contains(quiet.out, "\x1b[")) << quiet.out;
  EXPECT_FALSE(Contains(quiet.out, "Wrote")) << quiet.out;
  EXPECT_TRUE(Contains(quiet.out, "Left out 1 file that is not audio")) << quiet.out;  // said even when quiet
}

}  // namespace
