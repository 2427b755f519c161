// quellar-render's folder scan: files whose extension it does not list are audio when
// FFmpeg finds an audio stream in them (Wave64, say); pictures and texts are not.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/damaged_audio.h"
#include "support/tool_runner.h"

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(RenderScan, FilesFfmpegReadsAsAudioAreAudioWhateverTheirName) {
  tooltest::tTempDir dir;
  tooltest::WriteAudio(dir / "song.w64", tooltest::MakeSignal(tooltest::kFormatW64Pcm16, 44100, 2, 4000, 0.3f));
  tooltest::WriteAudio(dir / "take.unknownext", tooltest::MakeSignal(0x010002, 44100, 2, 4000, 0.3f));
  // A JPEG's first bytes: a picture, no audio.
  static const char kJpeg[] = "\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\xD9";
  tooltest::WriteBytes(dir / "cover.jpg", std::string(kJpeg, sizeof kJpeg - 1));
  std::ofstream(dir / "notes.txt") << "lyrics\n";
  const auto run = tooltest::Run(QUELLAR_RENDER_PATH, {dir.Path(), "-q"});
  ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"cover.jpg", "notes.txt", "song.instrumental.wav", "song.w64",
                                                  "take.instrumental.wav", "take.unknownext"}));
  EXPECT_TRUE(Contains(run.out, "Left out 2 files that are not audio: cover.jpg, notes.txt")) << run.out;
  EXPECT_EQ(tooltest::ReadAudio(dir / "song.instrumental.wav").Frames(), 4000u);
}

}  // namespace
