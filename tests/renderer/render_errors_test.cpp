// quellar-render's failures: one line on stderr, a non-zero exit, and nothing left
// behind (no output, no temporary, an existing output untouched, the input intact).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/tool_runner.h"
#include "renderer/lib/sound_file.h"

namespace {

// Runs the tool with bad arguments and compares the test folder before and after. The fixture
// fills a temporary folder and records its listing and the input's bytes; a shared check then runs
// one command line and holds the result against that snapshot. A test that adds files of its own
// must therefore take the listing again before it calls the check. The full-disk test at the end
// works without the fixture, on a small file system it mounts itself.
class RenderFailure : public testing::Test {
 protected:
  void SetUp() override {
    tooltest::WriteAudio(dir_ / "in.wav", tooltest::MakeSignal(qhost::kFormatWavPcm16, 44100, 2, 5000, 0.25f));
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the folder is listed.
    std::ofstream(dir_ / "text.wav") << "not audio\n";
    ASSERT_EQ(mkdir((dir_ / "folder.wav").c_str(), 0755), 0);
    // Must follow every creation above, or the fixture's own files would count as leftovers.
    before_ = dir_.List();
    input_ = tooltest::ReadBytes(dir_ / "in.wav");
  }

  // Replaces "{dir}" in each argument with the test folder.
  std::vector<std::string> Expand(std::vector<std::string> args) const {
    // Each search starts again from the front, so this ends only if the folder's own path holds no
    // "{dir}".
    for (auto& a : args)
      for (size_t at; (at = a.find("{dir}")) != std::string::npos;) a.replace(at, 5, dir_.Path());
    return args;
  }

  void ExpectCleanFailure(const std::vector<std::string>& args, const std::string& message) {
    const tooltest::tRun run = tooltest::Run(QUELLAR_RENDER_PATH, Expand(args));
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    // With a start of 0, rfind can match only at the beginning, so this is a prefix test.
    EXPECT_EQ(run.err.rfind("quellar-render: ", 0), 0u) << run.err;
    // The first newline must be the last character. Empty text would pass here, since npos equals
    // 0 - 1 in size_t; the prefix test above rules that out.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "not one line: " << run.err;
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    // Compares names only, which shows added or missing files but not changed contents.
    EXPECT_EQ(dir_.List(), before_);
    EXPECT_EQ(tooltest::ReadBytes(dir_ / "in.wav"), input_);
  }

  tooltest::tTempDir dir_;
  std::vector<std::string> before_;
  std::string input_;
};

// The message is a fragment to be found anywhere in the line, so a row can stop before a path.
struct tFailure {
  std::vector<std::string> args;
  const char* message;
};

TEST_F(RenderFailure, EachMisuseGivesOneLineAndLeavesNothing) {
  const std::string in = "{dir}/in.wav", out = "{dir}/out.wav";
  // The rows share one folder, so a file left by one also fails those after it. For an unknown
  // name the expected parameter list depends on the value: Loudness=1 lists Isolate first,
  // Loudness=x lists Mode.
  const std::vector<tFailure> cases = {
      {{"{dir}/missing.wav", out}, "input not found: "},
      {{"{dir}/folder.wav", out}, "cannot read "},
      {{"{dir}/text.wav", out}, "unsupported audio file "},
      {{"{dir}/folder.wav", out, "-y"}, "cannot read "},
      {{in, "{dir}/out.m4a"}, "unsupported output format '.m4a' (write .wav, .flac, .aiff, .ogg, .opus or .mp3)"},
      {{in, "{dir}/out.flac", "--float"}, "FLAC holds no float samples"},
      {{in, "{dir}/out"}, "unsupported output format"},
      {{in, "{dir}/no-such-folder/out.wav"}, "cannot create output in "},
      {{in, "{dir}/folder.wav"}, "output is a folder: "},
      {{in, "{dir}/text.wav"}, "output exists: "},
      {{in, out, "--plugin", "{dir}/none.so"}, "plug-in not found: "},
      {{in, out, "--plugin", "{dir}/text.wav"}, "cannot load "},
      {{in, out, "--plugin", NOT_A_PLUGIN_PATH}, "not a VST 2 plug-in"},
      {{in, out, "--plugin", BAD_MAGIC_PLUGIN_PATH}, "not a VST 2 effect"},
      {{in, out, "--set", "Loudness=1"}, "unknown parameter 'Loudness'; the parameters are Isolate, Gain, "},
      {{in, out, "--set", "16=0"}, "unknown parameter '16'"},
      {{in, out, "--set", "-1=0"}, "unknown parameter '-1'"},
      {{in, out, "--set", "Gain=0.5x"}, "unknown unit 'x'; Gain takes -20 to +20 dB"},
      {{in, out, "--set", "Gain="}, "no value"},
      {{in, out, "--set", "Gain=3"}, "Gain takes -20 to +20 dB (as in Gain=+6dB), or a host value from 0 to 1"},
      {{in, out, "--set", "Isolate=2"}, "Isolate takes Yes or No"},
      {{in, out, "--set", "Gain=nan"}, "is not a number"},
      {{in, out, "--set", "Loudness=x"}, "unknown parameter 'Loudness'; the parameters are Mode, Gain, EnableCentre, "},
      {{in, out, "--set", "Width=200%"}, "unknown parameter 'Width'; the parameters are Mode, Gain, "},
      {{in, out, "--set", "Width=+6dB"}, "unknown parameter 'Width'"},
      {{in, out, "--set", "Gain"}, "expects NAME=VALUE"},
      {{in, out, "--set"}, "needs a value"},
      {{in, out, "--block", "0"}, "bad --block"},
      {{in, out, "--block", "-512"}, "bad --block"},
      {{in, out, "--block", "12.5"}, "bad --block"},
      {{in, out, "--block", "512k"}, "bad --block"},
      {{in, out, "--block", "65537"}, "bad --block"},
      {{in, out, "--block="}, "bad --block"},
      {{in, out, "--frobnicate"}, "unknown option '--frobnicate'"},
      {{in, out, "--info"}, "usage: "},
      {{"--stems"}, "usage: "},
      {{in, out, "-j", "0"}, "bad -j"},
      {{in, out, "--jobs=x"}, "bad --jobs"},
      {{in, "--format", "m4a"}, "bad --format 'm4a'"},
      {{in, "--stems", "--set", "Mode=Isolate"}, "--stems writes both modes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    ExpectCleanFailure(c.args, c.message);
  }
}

TEST_F(RenderFailure, RefusesToWriteOverItsInputUnderAnyName) {
  ASSERT_EQ(link((dir_ / "in.wav").c_str(), (dir_ / "hard.wav").c_str()), 0);
  // A relative target is resolved from the link's own folder, so this points at the test's in.wav.
  ASSERT_EQ(symlink("in.wav", (dir_ / "soft.wav").c_str()), 0);
  before_ = dir_.List();
  // These outputs all exist and no -y is given, yet the refusal is expected rather than "output
  // exists: ".
  for (const char* out : {"{dir}/in.wav", "{dir}/folder.wav/../in.wav", "{dir}/hard.wav", "{dir}/soft.wav"}) {
    SCOPED_TRACE(out);
    ExpectCleanFailure({"{dir}/in.wav", out}, "refusing to overwrite the input");
  }
  // The same file as input, reached through a link, with the output under its own name.
  ExpectCleanFailure({"{dir}/soft.wav", "{dir}/in.wav"}, "refusing to overwrite the input");
}

TEST_F(RenderFailure, ExistingOutputSurvivesAFailedRender) {
  std::ofstream(dir_ / "out.wav") << "previous result";
  before_ = dir_.List();
  ExpectCleanFailure({"{dir}/in.wav", "{dir}/out.wav"}, "output exists: ");
  ExpectCleanFailure({"{dir}/in.wav", "{dir}/out.wav", "-y", "--set", "Loudness=1"}, "unknown parameter");
  // Without -y, the plug-in error is still expected ahead of the one about the existing output.
  ExpectCleanFailure({"{dir}/in.wav", "{dir}/out.wav", "--plugin", NOT_A_PLUGIN_PATH}, "not a VST 2 plug-in");
  // The listing cannot show a rewritten file, so the bytes are compared too.
  EXPECT_EQ(tooltest::ReadBytes(dir_ / "out.wav"), "previous result");
}

}  // namespace

namespace {

// A full disk is named as such, and leaves neither output nor temporary behind. Needs a
// small file system of its own (a tmpfs, mounted as root); skipped where none can be made.
TEST(RenderFullDisk, SaysTheDiskIsFullAndLeavesNothing) {
  tooltest::tTempDir dir;
  const std::string small = dir / "small";
  ASSERT_EQ(mkdir(small.c_str(), 0755), 0);
  // The user test comes first, so mount is tried only as root.
  if (geteuid() != 0 || std::system(("mount -t tmpfs -o size=64k tmpfs '" + small + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
  // The input lies outside the small mount. Its samples take 100000 * 2 * 2 = 400000 bytes,
  // against 65536 there.
  tooltest::WriteAudio(dir / "in.wav", tooltest::MakeSignal(qhost::kFormatWavPcm16, 44100, 2, 100000, 0.25f));
  const tooltest::tRun run = tooltest::Run(QUELLAR_RENDER_PATH, {dir / "in.wav", small + "/out.wav"});
  // Listed before unmounting, which discards what a tmpfs holds.
  const std::vector<std::string> left = tooltest::tTempDir::ListOf(small);
  // Unmounted ahead of the checks, so that their outcome cannot leave the mount in place.
  std::system(("umount '" + small + "'").c_str());
  EXPECT_NE(run.exitCode, 0);
  EXPECT_EQ(run.err, "quellar-render: disk full: cannot write " + small + "/out.wav\n");
  // The streamed part runs only on failure, so front() is never called on an empty list.
  EXPECT_TRUE(left.empty()) << left.front();
}

}  // namespace
