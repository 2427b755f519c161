// A one-line progress bar on stderr, shown only for long renders and only when stderr
// is a terminal (so logs and pipes stay clean).
#pragma once

#include <cstdint>

class tProgressBar {
 public:
  // Frames from which a render counts as long (about 24 s at 44.1 kHz).
  static constexpr int64_t kLongFrames = int64_t{1} << 20;

  tProgressBar();
  ~tProgressBar() { Finish(); }
  void Update(int64_t done, int64_t total);
  // Clears the bar's line, if one was drawn.
  void Finish();

 private:
  bool terminal_;
  bool drawn_ = false;
  int lastPercent_ = -1;
};
