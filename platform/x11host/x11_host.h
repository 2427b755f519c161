// What a host (our tools and tests) needs of X11 to show a plug-in's editor: a
// top-level window to embed it in, pictures of windows, and a private X server
// for running without a desktop.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <string>

#include "platform/ui/bitmap.h"

namespace qhost {

// A private Xvfb server on a free display number, started here and stopped by
// Stop() or the destructor (only the process started here is ended).
class tXvfbServer {
 public:
  tXvfbServer() = default;
  ~tXvfbServer() { Stop(); }
  tXvfbServer(const tXvfbServer&) = delete;
  tXvfbServer& operator=(const tXvfbServer&) = delete;

  // Starts `Xvfb -displayfd N -screen 0 WxHx24 -nolisten tcp` and waits for its
  // display number. False with a reason when Xvfb is missing or does not start.
  bool Start(std::string* error, int width = 1280, int height = 1024);
  void Stop();
  bool Running() const { return pid_ > 0; }
  // ":N", for DISPLAY or XOpenDisplay.
  const std::string& DisplayName() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// A top-level window of the host's own, mapped and synced, with the window
// manager's close button announced (WM_DELETE_WINDOW).
Window CreateHostWindow(Display* display, int x, int y, int width, int height, const std::string& title);

// Reads the pending events of `window`; true once the user asked to close it.
bool HostWindowCloseRequested(Display* display, Window window);

// The window's pixels as the server shows them (children included); false when
// the window cannot be read (unmapped, or not a 24/32-bit true-colour window).
bool CaptureWindow(Display* display, Window window, quellar::ui::TBitmap* picture);

}  // namespace qhost
