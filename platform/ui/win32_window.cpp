/*
 * Shows a surface in a child window of the host. Pixels travel from the surface's framebuffer
 * through Convert into pixels_, and from there to the screen in WM_PAINT, so a repaint asked for
 * by the system needs no control code. WindowProc finds the object through the window's user data
 * and passes messages to Handle, which feeds the mouse to the surface and then calls ShowChanges.
 * Forget cuts the link between window and object, and has to run before DestroyWindow so that the
 * messages of destruction no longer reach the object.
 */
#include "platform/ui/win32_window.h"

#include <windowsx.h>

#include <cwchar>

#include "platform/os/fpu_guard.h"
#include "platform/ui/colour.h"
#include "platform/ui/mouse.h"
#include "platform/ui/surface.h"

namespace quellar::ui {

namespace {

constexpr UINT_PTR kIdleTimer = 1;
constexpr UINT kIdleTimerMs = 30;
constexpr DWORD kHostIdleGapMs = 100;

HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  // Looks the module up by an address inside it, which gives this library's handle rather than the
  // host program's. The reference count is unchanged, so there is nothing to release.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

// The module's window class: registered once, on first use, and unregistered by
// the static destructor when the module unloads (every window is gone by then).
class tWindowClass {
 public:
  explicit tWindowClass() {
    // The module's address in the name keeps two modules in one process from sharing a class and
    // its window procedure.
    std::swprintf(name_, sizeof name_ / sizeof name_[0], L"QuellarEditor%p", static_cast<void*>(ThisModule()));
  }
  ~tWindowClass() {
    if (registered_) UnregisterClassW(name_, ThisModule());
  }
  tWindowClass(const tWindowClass&) = delete;
  tWindowClass& operator=(const tWindowClass&) = delete;

  const wchar_t* Name() const { return name_; }
  bool Register(WNDPROC proc) {
    if (registered_) return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // Without CS_DBLCLKS the second press of a double click arrives as an ordinary button-down
    // message, which Handle already covers.
    wc.style = 0;
    wc.lpfnWndProc = proc;
    wc.hInstance = ThisModule();
    // The system's shared arrow cursor (not ours to free); no background brush,
    // as the surface covers every pixel.
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = nullptr;
    wc.lpszClassName = name_;
    // A failure leaves registered_ false, so the next Attach tries again.
    registered_ = RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    return registered_;
  }

 private:
  wchar_t name_[64];
  bool registered_ = false;
};

tWindowClass& WindowClass() {
  static tWindowClass windowClass;
  return windowClass;
}

TShiftState ShiftFrom(WPARAM keys) {
  TShiftState s = 0;
  if (keys & MK_SHIFT) s |= ssShift;
  if (keys & MK_CONTROL) s |= ssCtrl;
  // Mouse messages carry no flag for Alt, so it is asked for separately; a negative result means
  // the key is down.
  if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
  if (keys & MK_LBUTTON) s |= ssLeft;
  if (keys & MK_MBUTTON) s |= ssMiddle;
  if (keys & MK_RBUTTON) s |= ssRight;
  return s;
}

}  // namespace

std::unique_ptr<INativeWindow> CreateNativeWindow() { return std::make_unique<TWin32Window>(); }

const wchar_t* TWin32Window::ClassName() { return WindowClass().Name(); }

TWin32Window::~TWin32Window() {
  if (hwnd_) {
    HWND hwnd = hwnd_;
    // Unlike Detach, this sends no closing MouseUp to the surface.
    Forget();
    DestroyWindow(hwnd);
  }
}

int TWin32Window::PixelsPerInch() {
  HDC screen = GetDC(nullptr);
  if (!screen) return 96;
  const int ppi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return ppi > 0 ? ppi : 96;
}

bool TWin32Window::Attach(uintptr_t parentId, TSurface& surface) {
  const auto parent = reinterpret_cast<HWND>(parentId);
  if (!parent || !IsWindow(parent) || surface.Width() <= 0 || surface.Height() <= 0) return false;
  // Up to here a failure leaves an existing attachment as it was; after the Detach below, it
  // leaves the window detached.
  if (!WindowClass().Register(&WindowProc)) return false;
  Detach();
  surface_ = &surface;
  width_ = surface.Width();
  height_ = surface.Height();
  // The buffer and the window keep the size the surface has now; a later resize of the surface is
  // not followed until the next Attach.
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0u);
  hwnd_ = CreateWindowExW(0, WindowClass().Name(), L"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, width_, height_, parent,
                          nullptr, ThisModule(), this);
  if (!hwnd_) {
    Forget();
    return false;
  }
  // Paint now, so the window shows the form even if the first idle comes late.
  surface.InvalidateAll();
  surface.PaintDirty();
  // The result is dropped because the whole surface is converted next; taking it keeps the first
  // Pump from showing the same area again. The conversion comes before the window is shown, so the
  // first WM_PAINT finds finished pixels.
  surface.TakeUpdatedRect();
  Convert(surface.ClientRect());
  SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  SetTimer(hwnd_, kIdleTimer, kIdleTimerMs, nullptr);
  lastPump_ = GetTickCount();
  return true;
}

void TWin32Window::Detach() {
  if (!hwnd_) return;
  // Has to come before Forget, as it needs both the surface and the window handle.
  EndDrag();
  HWND hwnd = hwnd_;
  Forget();
  DestroyWindow(hwnd);  // its timer goes with it
}

void TWin32Window::Forget() {
  if (hwnd_) SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
  hwnd_ = nullptr;
  surface_ = nullptr;
}

void TWin32Window::Pump() {
  if (!hwnd_) return;
  // A Pump made from the timer's idle handler does not count as the host's. Otherwise each one
  // would restart the gap and hold back the next ticks.
  if (!inTimerIdle_) lastPump_ = GetTickCount();
  ShowChanges();
}

void TWin32Window::ShowChanges() {
  // Checked again because the mouse handlers that ran just before may have detached the window.
  if (!hwnd_ || !surface_) return;
  surface_->PaintDirty();
  const TRect r = surface_->TakeUpdatedRect().Intersect(TRect{0, 0, width_, height_});
  if (r.IsEmpty()) return;
  Convert(r);
  const RECT rc{r.Left, r.Top, r.Right, r.Bottom};
  InvalidateRect(hwnd_, &rc, FALSE);
  // Sends WM_PAINT at once instead of leaving it until the message queue is empty, so changes stay
  // visible during a drag.
  UpdateWindow(hwnd_);
}

void TWin32Window::Convert(const TRect& area) {
  // Clipped to both sizes, as the surface may have been resized since Attach.
  const TRect r = area.Intersect(TRect{0, 0, width_, height_}).Intersect(surface_->ClientRect());
  const TBitmap& fb = surface_->Framebuffer();
  for (int y = r.Top; y < r.Bottom; ++y) {
    const TColour* src = fb.ScanLine(y);
    uint32_t* out = pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
    for (int x = r.Left; x < r.Right; ++x) {
      const TColour c = src[x];
      // Packs to 0x00RRGGBB, the 32-bit BI_RGB layout: red 0x12, green 0x34 and blue 0x56 give
      // 0x00123456.
      out[x] = (static_cast<uint32_t>(RedOf(c)) << 16) | (static_cast<uint32_t>(GreenOf(c)) << 8) |
               static_cast<uint32_t>(BlueOf(c));
    }
  }
}

void TWin32Window::Paint() {
  PAINTSTRUCT ps;
  // BeginPaint also marks the window as valid; without it the system would keep sending WM_PAINT.
  // Its device context limits the full-size copy below to the stale region.
  HDC dc = BeginPaint(hwnd_, &ps);
  if (!dc) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width_;
  info.bmiHeader.biHeight = -height_;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  if (!pixels_.empty())
    SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(width_), static_cast<DWORD>(height_), 0, 0, 0,
                      static_cast<UINT>(height_), pixels_.data(), &info, DIB_RGB_COLORS);
  EndPaint(hwnd_, &ps);
}

void TWin32Window::MouseButton(UINT message, WPARAM wParam, LPARAM lParam) {
  TMouseButton button = TMouseButton::Left;
  bool down = false;
  switch (message) {
    case WM_LBUTTONDOWN: down = true; break;
    case WM_LBUTTONUP: break;
    case WM_RBUTTONDOWN:
      button = TMouseButton::Right;
      down = true;
      break;
    case WM_RBUTTONUP: button = TMouseButton::Right; break;
    case WM_MBUTTONDOWN:
      button = TMouseButton::Middle;
      down = true;
      break;
    default: button = TMouseButton::Middle; break;  // WM_MBUTTONUP
  }
  // The macros keep the sign: during a drag, a pointer 5 pixels left of the window reads as -5,
  // not 65531. The position is stored for releases that come without a mouse message.
  pointerX_ = GET_X_LPARAM(lParam);
  pointerY_ = GET_Y_LPARAM(lParam);
  const TShiftState shift = ShiftFrom(wParam);
  if (down) {
    SetCapture(hwnd_);
    surface_->MouseDown(button, shift, pointerX_, pointerY_);
  } else {
    surface_->MouseUp(button, shift, pointerX_, pointerY_);
    // On a release wParam holds the buttons still down, so the capture lasts until the last one is
    // up. hwnd_ is tested again because the MouseUp handler may have detached the window.
    if (hwnd_ && !(wParam & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON)) && GetCapture() == hwnd_) ReleaseCapture();
  }
}

void TWin32Window::EndDrag() {
  // Closes an open drag at the last known position. The surface is released first, so the
  // WM_CAPTURECHANGED caused by ReleaseCapture finds no captured control and sends no second
  // MouseUp.
  if (surface_ && surface_->CaptureControl()) surface_->MouseUp(TMouseButton::Left, 0, pointerX_, pointerY_);
  if (hwnd_ && GetCapture() == hwnd_) ReleaseCapture();
}

LRESULT TWin32Window::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: return 1;  // WM_PAINT covers every pixel
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      if (surface_) MouseButton(message, wParam, lParam);
      ShowChanges();
      return 0;
    case WM_MOUSEMOVE:
      pointerX_ = GET_X_LPARAM(lParam);
      pointerY_ = GET_Y_LPARAM(lParam);
      if (surface_) surface_->MouseMove(ShiftFrom(wParam), pointerX_, pointerY_);
      ShowChanges();
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the mouse in the middle of a drag.
      if (reinterpret_cast<HWND>(lParam) != hwnd_ && surface_ && surface_->CaptureControl()) {
        surface_->MouseUp(TMouseButton::Left, 0, pointerX_, pointerY_);
        ShowChanges();
      }
      return 0;
    case WM_TIMER:
      // The unsigned difference stays right when the tick count wraps. With the last host Pump at
      // 1000, ticks at 1030, 1060 and 1090 do nothing and one at 1120 calls the handler.
      if (wParam == kIdleTimer && idleHandler_ && GetTickCount() - lastPump_ >= kHostIdleGapMs) {
        inTimerIdle_ = true;
        idleHandler_();
        inTimerIdle_ = false;
      }
      return 0;
    default: return DefWindowProcW(hwnd_, message, wParam, lParam);
  }
}

LRESULT CALLBACK TWin32Window::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    // CreateWindowExW was given the object as its last argument; storing it here lets later
    // messages find it.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<TWin32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self && message == WM_NCCREATE) self->hwnd_ = hwnd;  // before CreateWindowExW returns
  // Messages that come before WM_NCCREATE or after Forget have no owner and get the default
  // handling.
  if (!self || self->hwnd_ != hwnd) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // The host may destroy its window, and this child with it, without a Detach. Dropping the
    // handle here makes later Pump and Detach calls do nothing.
    self->Forget();  // destroyed with the host's window
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  os::tFpuGuard guard;
  // An exception must not unwind through the system's call into this procedure, so it stops here
  // and the message counts as handled.
  try {
    return self->Handle(message, wParam, lParam);
  } catch (...) {
    return 0;
  }
}

}  // namespace quellar::ui
