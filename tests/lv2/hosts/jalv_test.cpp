// jalv (its GTK 3 front end, which embeds X11 UIs) shows the bundle's UI in its
// own window, in a private X server with a JACK server on the dummy driver: the
// faceplate appears, and the control values the host sets move the knobs, just
// as the VST 2 editor shows the same values.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "editor/form_layout.h"
#include "formats/lv2/lv2_ports.h"
#include "tests/renderer/support/tool_runner.h"
#include "platform/png/png_io.h"
#include "platform/x11host/x11_host.h"

extern char** environ;

namespace {

using quellar::ui::TBitmap;
namespace layout = quellar::layout;

// A program running in the background until the object goes.
class tBackground {
 public:
  tBackground(const std::string& program, const std::vector<std::string>& args, const std::string& log) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawnp(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~tBackground() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  tBackground(const tBackground&) = delete;
  tBackground& operator=(const tBackground&) = delete;
  bool Running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_ = -1;
};

// Viewable windows of exactly the editor's size that have no children of their own.
void FindEditors(Display* d, Window w, std::vector<Window>* found) {
  Window root = 0, parent = 0, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, w, &root, &parent, &kids, &n)) return;
  XWindowAttributes a;
  if (n == 0 && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable && a.width == layout::kFormWidth &&
      a.height == layout::kFormHeight)
    found->push_back(w);
  for (unsigned i = 0; i < n; ++i) FindEditors(d, kids[i], found);
  if (kids) XFree(kids);
}

// Pixels that differ between two pictures of the same size (all of them when the sizes differ).
long Differing(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return long(a.Width()) * a.Height() + 1;
  long n = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) n += a.Pixel(x, y) != b.Pixel(x, y);
  return n;
}

class Jalv : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(xvfb_.Start(&error)) << error;
    setenv("DISPLAY", xvfb_.DisplayName().c_str(), 1);
    display_ = XOpenDisplay(xvfb_.DisplayName().c_str());
    ASSERT_NE(display_, nullptr);
    // A JACK server of the test's own, on the dummy driver (no sound card).
    const std::string server = "quellar-test-" + std::to_string(getpid());
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    jackd_ = std::make_unique<tBackground>(
        QUELLAR_JACKD, std::vector<std::string>{"--no-realtime", "-n", server, "-d", "dummy", "-r", "48000"},
        dir_ / "jackd.log");
  }
  void TearDown() override {
    if (display_) XCloseDisplay(display_);
  }

  // The VST 2 editor's picture with the given settings, as quellar-render draws it.
  TBitmap Expected(const std::string& name, const std::vector<std::string>& sets) {
    std::vector<std::string> args{"--screenshot", dir_ / name};
    for (const auto& s : sets) args.insert(args.end(), {"--set", s});
    const auto run = tooltest::Run(QUELLAR_RENDER_PATH, args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    TBitmap picture;
    EXPECT_TRUE(quellar::png::ReadPng(dir_ / name, &picture));
    return picture;
  }

  // Runs jalv with the given controls until its window shows the editor as `want`
  // (or the host gives up); the last picture of the embedded window.
  TBitmap Shown(const std::vector<std::string>& controls, const TBitmap& want) {
    std::vector<std::string> args;
    for (const auto& c : controls) args.insert(args.end(), {"-c", c});
    args.push_back(quellar::lv2::kPluginUri);
    tBackground jalv(QUELLAR_JALV, args, dir_ / "jalv.log");
    TBitmap last;
    for (int attempt = 0; attempt < 300 && jalv.Running(); ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      std::vector<Window> editors;
      FindEditors(display_, DefaultRootWindow(display_), &editors);
      if (editors.size() != 1 || !qhost::CaptureWindow(display_, editors[0], &last)) continue;
      if (Differing(last, want) == 0) break;
    }
    EXPECT_TRUE(jalv.Running()) << tooltest::ReadBytes(dir_ / "jalv.log");
    quellar::png::WritePng(std::string(QUELLAR_SNAPSHOT_DIR) + "/jalv_" + std::to_string(++shots_) + ".png", last);
    return last;
  }

  tooltest::tTempDir dir_;
  qhost::tXvfbServer xvfb_;
  Display* display_ = nullptr;
  std::unique_ptr<tBackground> jackd_;
  int shots_ = 0;
};

TEST_F(Jalv, EmbedsTheFaceplateAndShowsTheHostsValues) {
  ASSERT_TRUE(jackd_->Running()) << tooltest::ReadBytes(dir_ / "jackd.log");
  const TBitmap defaults = Expected("defaults.png", {});
  const TBitmap changed =
      Expected("changed.png", {"BassCutoff=1", "CentreWidth=1", "Isolate=1", "Gain=0", "EnableLifter=1",
                               "TrackLow=0.333333343", "TrackRange=1", "PhaseWindow=0.5"});
  ASSERT_GT(Differing(defaults, changed), 100);

  EXPECT_EQ(Differing(Shown({}, defaults), defaults), 0);
  // 800 Hz, 50 %, Isolate, -20 dB, the lifter on from C3 over 4 octaves and a
  // phase window of pi/16 from the host: the knobs, the mode and the range move.
  const TBitmap shown = Shown({"bass_cutoff=800", "centre_width=50", "isolate=1", "gain=-20", "enable_lifter=1",
                               "track_low_hz=130.8", "track_range_oct=4", "phase_window_pi=0.0625"},
                              changed);
  EXPECT_EQ(Differing(shown, changed), 0);
}

}  // namespace
