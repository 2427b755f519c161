// TX11Window: shows a surface as a child window inside a host's X11 window.
//
// The window keeps a server-side pixmap of the whole surface as its background,
// so the server itself repaints anything exposed (a host that maps its window
// late, or uncovers it, never sees a blank editor even before the next idle).
// Changes are drawn into the pixmap and copied to the window, only the
// rectangles the surface reports as updated.
//
// Mouse: presses, releases and motion go to the surface in window coordinates.
// While a button is held the server keeps sending motion to this window (the
// implicit grab of a press), also outside it, until the release. The window
// selects no keyboard events and never asks for the input focus.
//
// Size: the window's WM_NORMAL_HINTS give the surface's size as its minimum,
// maximum and base size, for hosts that size their embedding from them.
//
// Close and reopen: Detach unmaps the window, re-parents it to the root window
// and syncs, because some hosts destroy their own window right after the editor
// closes; Attach re-parents the same window into the new parent.
//
// Every request sequence that can fail runs inside a tX11ErrorTrap.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/native_window.h"
#include "platform/ui/x11_display.h"

namespace quellar::ui {

class TX11Window final : public INativeWindow {
 public:
  TX11Window() = default;
  ~TX11Window() override;

  int PixelsPerInch() override;
  bool Attach(uintptr_t parent, TSurface& surface) override;
  void Detach() override;
  void Pump() override;
  bool Attached() const override { return window_ != 0 && parent_ != 0; }
  uintptr_t NativeId() const override { return window_; }

 private:
  // Channel placement of one visual, for turning 0x00BBGGRR into pixels.
  struct tChannel {
    int shift = 0;
    int bits = 0;
  };

  bool CreateWindow(Window parent, const XWindowAttributes& parentAttrs);
  void DestroyWindow();
  void ForgetWindow();  // after the host destroyed it
  void Blit(const TRect& r);
  void HandleEvent(const XEvent& event);
  void SendMotion();

  tX11Display display_;
  Window window_ = 0;
  Window parent_ = 0;
  Pixmap pixmap_ = 0;
  GC gc_ = nullptr;
  XImage* image_ = nullptr;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  int width_ = 0;
  int height_ = 0;
  tChannel red_, green_, blue_;
  uint32_t fixedBits_ = 0;  // bits outside the colour masks (alpha of a 32-bit visual)
  std::vector<uint32_t> staging_;
  TSurface* surface_ = nullptr;
  bool motionPending_ = false;
  int motionX_ = 0;
  int motionY_ = 0;
  unsigned motionState_ = 0;
  int pointerX_ = 0;  // where the last mouse event was
  int pointerY_ = 0;
};

}  // namespace quellar::ui
