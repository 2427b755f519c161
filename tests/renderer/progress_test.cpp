// quellar-render's progress bars fit the terminal they are drawn on: a bar line that
// reached the last column would wrap, and every redraw in place would then scroll.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/tool_runner.h"

namespace {

constexpr int kWav16 = 0x010002;

// The width in characters of each bar line in a terminal's output: the text after
// each erase-line sequence, up to the next control character.
std::vector<size_t> BarLineWidths(const std::string& out) {
  std::vector<size_t> widths;
  for (size_t at = 0; (at = out.find("\x1b[K", at)) != std::string::npos;) {
    at += 3;
    size_t width = 0;
    for (; at < out.size() && static_cast<unsigned char>(out[at]) >= 0x20; ++at)
      width += (static_cast<unsigned char>(out[at]) & 0xC0) != 0x80;  // UTF-8 characters
    widths.push_back(width);
  }
  return widths;
}

TEST(RenderProgress, BarsFitEveryTerminalWidth) {
  tooltest::tTempDir dir, out;
  // Long names, one not ASCII, so that every width has to shorten them.
  for (const char* name : {"a song whose name goes on and on and on.wav", "b \xC3\xA9t\xC3\xA9 \xE2\x99\xAA.wav"})
    tooltest::WriteAudio(dir / name, tooltest::MakeSignal(kWav16, 44100, 2, 4410, 0.3f));
  for (int columns = 20; columns <= 120; ++columns) {
    SCOPED_TRACE(columns);
    const auto run =
        tooltest::RunInTerminal(QUELLAR_RENDER_PATH, {dir.Path(), "--out", out.Path(), "-j", "1", "-y"}, columns);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const std::vector<size_t> widths = BarLineWidths(run.out);
    ASSERT_FALSE(widths.empty()) << run.out;
    for (size_t w : widths) EXPECT_LT(w, static_cast<size_t>(columns)) << run.out;
    // The run's bar, drawn when the second file starts, says the time left where it fits.
    if (columns >= 80) {
      EXPECT_NE(run.out.find("of 2 files"), std::string::npos) << run.out;
      EXPECT_NE(run.out.find(" left"), std::string::npos) << run.out;
    }
  }
}

}  // namespace
