// The window that shows a surface inside a host's native window.
//
// The editor bridge holds one per form. Every call must come from the thread that
// makes the host's editor calls (its user-interface thread); the window opens its
// own connection to the window system and uses it only there.
//
//   window->PixelsPerInch()          // the screen's resolution (96 without a display)
//   window->Attach(parent, surface)  // child at (0, 0) of `parent`, painted at once
//   window->Pump()                   // from the host's idle calls: events, repaint
//   window->Detach()                 // hidden, out of the host's window
//
// A later Attach shows the editor again, in the same or another parent (X11 keeps
// its window parked at the root meanwhile; Win32 makes a new one).
// Errors of the window system never end the process: a bad parent makes Attach
// answer false, and a window that the host destroyed under us is simply dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace quellar::ui {

class TSurface;

class INativeWindow {
 public:
  virtual ~INativeWindow() = default;

  // The screen's pixels per inch as the window system reports it; 96 when there
  // is no display to ask.
  virtual int PixelsPerInch() = 0;
  // Shows `surface` (at its size) as a child window at (0, 0) of `parent` (a
  // native window id), in front of its siblings, painted before returning. False
  // when there is no display or the parent is not a usable window; the surface
  // must outlive the attachment.
  virtual bool Attach(uintptr_t parent, TSurface& surface) = 0;
  // Hides the window and takes it out of the parent; nothing when not attached.
  virtual void Detach() = 0;
  // Handles pending events (mouse to the surface), repaints the surface's dirty
  // part and shows what changed. Nothing when not attached.
  virtual void Pump() = 0;
  virtual bool Attached() const = 0;
  // For hosts that send no idle calls: while attached, a window that can have
  // timers (Win32) calls `handler` on its thread about 30 times a second as long
  // as no Pump has come from the host for a while. X11 hosts always send idle
  // calls, so the X11 window ignores it.
  virtual void SetIdleHandler(std::function<void()> handler) {}
  // The native id of the window (0 when none exists), for tests and tools.
  virtual uintptr_t NativeId() const = 0;
};

// The platform's window: X11 on Linux (x11_window.cpp), Win32 on Windows
// (win32_window.cpp); the build picks the file.
std::unique_ptr<INativeWindow> CreateNativeWindow();

}  // namespace quellar::ui
