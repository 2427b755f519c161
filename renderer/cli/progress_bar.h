// Progress on stderr while files render: a bar per file being rendered and, when a run
// has several files, one for the whole run, each with the time left. Drawn only when
// stderr is a terminal (logs and pipes stay clean) and not asked to be quiet. Files
// render on several threads; every call may come from any of them.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class tProgressDisplay {
 public:
  // `files`: how many the run renders (with one there is no bar for the run).
  tProgressDisplay(bool enabled, int files);
  ~tProgressDisplay() { Finish(); }
  tProgressDisplay(const tProgressDisplay&) = delete;
  tProgressDisplay& operator=(const tProgressDisplay&) = delete;

  bool Enabled() const { return enabled_; }
  // A bar for a file that starts; returns its id for the calls below.
  int Start(const std::string& name);
  // Frames written of the (estimated) total.
  void Update(int id, int64_t done, int64_t total);
  // The file is through (written or failed); its bar goes.
  void End(int id);
  // A line printed above the bars (or plainly, without them), on stderr.
  void Print(const std::string& line);
  // Clears the bars.
  void Finish();

  // "[#####-----]": `width` cells filled to `fraction` (0 ... 1).
  static std::string Bar(double fraction, int width);
  // "1:05 left", "1:02:03 left"; "" when not yet known (nothing done).
  static std::string TimeLeft(double elapsedSeconds, double fraction);

 private:
  using tClock = std::chrono::steady_clock;
  struct tFile {
    int id;
    std::string name;
    tClock::time_point started;
    double fraction = 0;
  };
  void DrawLocked(bool force);
  void ClearLocked();
  // One bar line narrower than `columns`; a label too long keeps its end (a file's
  // own name) or, with keepEnd false, its start ("1 of 12 files").
  std::string Line(const std::string& label, double fraction, double elapsed, int columns, bool keepEnd = true) const;

  const bool enabled_;
  const int files_;
  std::mutex lock_;
  std::vector<tFile> active_;
  int nextId_ = 0;
  int ended_ = 0;
  int drawnLines_ = 0;
  tClock::time_point started_ = tClock::now();
  tClock::time_point lastDraw_{};
};
