// An X11 display connection of our own, and what the editor asks of the server.
//
// Each editor window opens its own connection (never the host's), on the thread
// that makes the editor calls, and uses it only there. XInitThreads is never
// called: no connection is shared between threads.
#pragma once

#include <X11/Xlib.h>

namespace quellar::ui {

class tX11Display {
 public:
  tX11Display() = default;
  ~tX11Display() { Close(); }
  tX11Display(const tX11Display&) = delete;
  tX11Display& operator=(const tX11Display&) = delete;

  // Opens the connection named by the environment on first use; false without one.
  bool Open();
  void Close();
  Display* Get() const { return display_; }

 private:
  Display* display_ = nullptr;
};

// The server's pixels per inch: the Xft.dpi resource when it is set (as desktops
// do for scaled screens), else the first screen's size in pixels over its size in
// millimetres; 96 when neither gives a sensible number.
int XServerPixelsPerInch(Display* display);

// Reads the Xft.dpi value from a resource database string ("Xft.dpi:\t120\n..."),
// 0 when it holds none.
double XftDpiFromResources(const char* resources);

}  // namespace quellar::ui
