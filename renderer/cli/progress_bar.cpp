/*
 * Keeps a block of progress lines at the bottom of the terminal on stderr, one for each active
 * file and a total for a batch, and redraws it in place with escape codes. Start, Update and End
 * change the list of active files and then draw; Print lifts the block away, writes its line and
 * puts the block back. The methods ending in Locked rely on the caller holding lock_, and must not
 * take it themselves because a std::mutex cannot be locked twice by one thread.
 */
#include "renderer/cli/progress_bar.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
constexpr int kBarWidth = 24;
constexpr int kMinBarWidth = 5;
constexpr int kMinNameWidth = 8;

// The terminal's width; 80 when it does not say.
int TerminalColumns() {
  winsize ws{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  return 80;
}

}  // namespace

// When stderr is redirected the display is off, so no escape codes end up in a log; Print still
// writes its lines.
tProgressDisplay::tProgressDisplay(bool enabled, int files)
    : enabled_(enabled && isatty(STDERR_FILENO) == 1), files_(files) {}

std::string tProgressDisplay::Bar(double fraction, int width) {
  const double f = std::clamp(fraction, 0.0, 1.0);
  const int filled = static_cast<int>(f * width);
  return "[" + std::string(static_cast<size_t>(filled), '#') + std::string(static_cast<size_t>(width - filled), '-') +
         "]";
}

std::string tProgressDisplay::TimeLeft(double elapsedSeconds, double fraction) {
  if (!(fraction > 0) || elapsedSeconds <= 0) return "";
  // Assumes a steady pace: 30 seconds for a quarter of the work gives 30 * 0.75 / 0.25 = 90, shown
  // as "1:30 left".
  const long left = std::lround(elapsedSeconds * (1 - std::min(fraction, 1.0)) / fraction);
  char text[32];
  if (left >= 3600)
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld left", left / 3600, left / 60 % 60, left % 60);
  else
    std::snprintf(text, sizeof text, "%ld:%02ld left", left / 60, left % 60);
  return text;
}

std::string tProgressDisplay::Line(const std::string& label, double fraction, double elapsed, int columns,
                                   bool keepEnd) const {
  // The line must not reach the last column, or the terminal wraps it and redrawing in
  // place goes wrong. What does not fit goes in this order: the bar narrows to
  // kMinBarWidth, the time left goes, the bar goes, the name shortens, and at last the
  // line is cut.
  const int room = std::max(1, columns - 1);
  char percent[8];
  std::snprintf(percent, sizeof percent, "%3d%%", static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100));
  std::string time = TimeLeft(elapsed, fraction);
  if (!time.empty()) time = "  " + time;
  // Room for the bar's cells beside the shortest name, the brackets, spaces and percentage.
  auto barRoom = [&] {
    // The 3 is the two brackets and the space before them, the 1 the space before the percentage.
    // At 40 columns with "  1:30 left", room is 39 and rest 27, so the bar gets 12 cells; at 30
    // columns only 2 would remain, so the time is dropped.
    const int rest = kMinNameWidth + 3 + 1 + static_cast<int>(std::strlen(percent) + time.size());
    return std::min(kBarWidth, room - rest);
  };
  int barWidth = barRoom();
  if (barWidth < kMinBarWidth) {
    time.clear();
    barWidth = barRoom();
  }
  if (barWidth < kMinBarWidth) barWidth = 0;
  const std::string tail = (barWidth > 0 ? " " + Bar(fraction, barWidth) : "") + " " + percent + time;
  const int nameRoom = std::max(0, room - static_cast<int>(tail.size()));
  std::string name = label;
  if (static_cast<int>(name.size()) > nameRoom) {
    // Cut on whole UTF-8 characters.
    auto inside = [&](size_t at) { return at < name.size() && (static_cast<unsigned char>(name[at]) & 0xC0) == 0x80; };
    const size_t kept = static_cast<size_t>(std::max(0, nameRoom - 3));
    if (nameRoom < 4) {
      name.clear();
    } else if (keepEnd) {
      // With room for 8, "my-song.wav" becomes "...g.wav", which keeps the extension in view.
      size_t from = name.size() - kept;
      while (inside(from)) ++from;
      name = "..." + name.substr(from);
    } else {
      size_t to = kept;
      while (to > 0 && inside(to)) --to;
      name = name.substr(0, to) + "...";
    }
  }
  // Pads short names, so the bars of all lines start in the same column when their tails are
  // equally long.
  name.resize(static_cast<size_t>(nameRoom), ' ');
  std::string line = name + tail;
  if (static_cast<int>(line.size()) > room) line.resize(static_cast<size_t>(room));
  return line;
}

int tProgressDisplay::Start(const std::string& name) {
  std::lock_guard<std::mutex> guard(lock_);
  const int id = nextId_++;
  active_.push_back({id, name, tClock::now(), 0});
  DrawLocked(true);
  return id;
}

void tProgressDisplay::Update(int id, int64_t done, int64_t total) {
  if (!enabled_) return;
  std::lock_guard<std::mutex> guard(lock_);
  // Held below 1 so that a file shows at most 99% until End removes it; an unknown total counts as
  // 0.
  for (auto& f : active_)
    if (f.id == id)
      f.fraction = total > 0 ? std::min(0.999, static_cast<double>(done) / static_cast<double>(total)) : 0;
  DrawLocked(false);
}

void tProgressDisplay::End(int id) {
  std::lock_guard<std::mutex> guard(lock_);
  active_.erase(std::remove_if(active_.begin(), active_.end(), [&](const tFile& f) { return f.id == id; }),
                active_.end());
  ++ended_;
  DrawLocked(true);
}

void tProgressDisplay::Print(const std::string& line) {
  std::lock_guard<std::mutex> guard(lock_);
  ClearLocked();
  std::fprintf(stderr, "%s\n", line.c_str());
  DrawLocked(true);
}

void tProgressDisplay::Finish() {
  std::lock_guard<std::mutex> guard(lock_);
  ClearLocked();
  std::fflush(stderr);
}

void tProgressDisplay::ClearLocked() {
  if (!enabled_ || drawnLines_ == 0) return;
  // Each drawn line ends in a newline, so the cursor rests just below the block: go up by its
  // height, then erase to the end of the screen.
  std::fprintf(stderr, "\x1b[%dA\r\x1b[J", drawnLines_);
  drawnLines_ = 0;
}

void tProgressDisplay::DrawLocked(bool force) {
  if (!enabled_) return;
  const tClock::time_point now = tClock::now();
  // A skipped draw loses nothing, as the new fraction is already stored and appears with the next
  // one.
  if (!force && now - lastDraw_ < kRedrawEvery) return;
  lastDraw_ = now;
  const int columns = TerminalColumns();
  std::string text;
  int lines = 0;
  auto seconds = [&](tClock::time_point since) { return std::chrono::duration<double>(now - since).count(); };
  for (const auto& f : active_) {
    text += "\r\x1b[K" + Line(f.name, f.fraction, seconds(f.started), columns) + "\n";
    ++lines;
  }
  if (files_ > 1 && ended_ < files_) {
    // Ended files count as 1 each: with 2 of 4 ended and one halfway, the total is 2.5 / 4, or
    // 62%.
    double sum = ended_;
    for (const auto& f : active_) sum += f.fraction;
    const std::string label = std::to_string(ended_) + " of " + std::to_string(files_) + " files";
    text += "\r\x1b[K" + Line(label, sum / files_, seconds(started_), columns, false) + "\n";
    ++lines;
  }
  // Overwrites the old block instead of clearing it first, which avoids flicker; the final erase
  // removes leftover lines when the block has shrunk.
  if (drawnLines_ > 0) std::fprintf(stderr, "\x1b[%dA", drawnLines_);
  std::fprintf(stderr, "%s\x1b[J", text.c_str());
  std::fflush(stderr);
  drawnLines_ = lines;
}
