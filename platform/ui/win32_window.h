// TWin32Window: shows a surface as a child window inside a host's Win32 window.
//
// Class: one window class per module (its name carries the module's address, so
// two copies of the plug-in loaded side by side never share it), registered at
// the first Attach and unregistered when the module unloads.
//
// Painting: the surface's pixels are kept converted as a top-down 32-bit DIB and
// drawn with SetDIBitsToDevice on WM_PAINT; the window owns no GDI object (no
// bitmap, brush or DC of its own), so opening and closing cannot leak one. Changes
// are invalidated and drawn at once, only the rectangles the surface reports.
//
// Mouse: presses, releases and motion go to the surface in window coordinates;
// the window holds the mouse capture while a button is down, so a drag goes on
// outside it. A drag cut short (capture taken away, or the editor closed) ends as
// a release where the pointer was last. No keyboard input, no focus taken.
//
// Idle: Pump comes from the host's effEditIdle. Hosts that do not send it get a
// timer: every 30 ms, when no Pump came for 100 ms, the idle handler runs.
//
// Close: Detach destroys the window (a host may destroy its own window right
// after the editor closes); Attach makes a new one. A window the host destroyed
// with its parent is forgotten.
//
// Every message runs under the floating-point guard, and no exception leaves the
// window procedure.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/native_window.h"

namespace quellar::ui {

class TWin32Window final : public INativeWindow {
 public:
  TWin32Window() = default;
  ~TWin32Window() override;
  TWin32Window(const TWin32Window&) = delete;
  TWin32Window& operator=(const TWin32Window&) = delete;

  int PixelsPerInch() override;
  bool Attach(uintptr_t parent, TSurface& surface) override;
  void Detach() override;
  void Pump() override;
  bool Attached() const override { return hwnd_ != nullptr; }
  uintptr_t NativeId() const override { return reinterpret_cast<uintptr_t>(hwnd_); }
  void SetIdleHandler(std::function<void()> handler) override { idleHandler_ = std::move(handler); }

  // The window class's name in this module, for tests and tools.
  static const wchar_t* ClassName();

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void MouseButton(UINT message, WPARAM wParam, LPARAM lParam);
  void EndDrag();
  void ShowChanges();
  void Convert(const TRect& r);
  void Paint();
  void Forget();

  HWND hwnd_ = nullptr;
  TSurface* surface_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> pixels_;  // 0x00RRGGBB, rows top to bottom
  std::function<void()> idleHandler_;
  DWORD lastPump_ = 0;
  bool inTimerIdle_ = false;
  int pointerX_ = 0;  // where the last mouse event was
  int pointerY_ = 0;
};

}  // namespace quellar::ui
