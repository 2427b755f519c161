/*
 * Draws a text bar on stderr that Update rewrites in place after a carriage return, redrawing only
 * when the whole percentage changes, until Finish blanks it.
 */
#include "tools/quellar-render/progress_bar.h"

#include <unistd.h>

#include <cstdio>

tProgressBar::tProgressBar() : terminal_(isatty(STDERR_FILENO) == 1) {}

void tProgressBar::Update(int64_t done, int64_t total) {
  if (!terminal_ || total < kLongFrames) return;
  const int percent = static_cast<int>(done * 100 / total);
  if (percent == lastPercent_) return;
  lastPercent_ = percent;
  constexpr int kWidth = 40;
  char bar[kWidth + 1];
  const int filled = percent * kWidth / 100;
  for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '-';
  bar[kWidth] = '\0';
  std::fprintf(stderr, "\rrendering [%s] %3d%%", bar, percent);
  std::fflush(stderr);
  drawn_ = true;
}

void tProgressBar::Finish() {
  if (!drawn_) return;
  // The drawn line is 57 columns wide, so 60 spaces cover it.
  std::fprintf(stderr, "\r%*s\r", 60, "");
  std::fflush(stderr);
  drawn_ = false;
}
