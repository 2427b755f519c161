/*
 * Shows a surface in a host's X11 window by converting its pixels into a client-side buffer,
 * uploading them to a pixmap and copying that to the window. Attach checks the parent, builds or
 * reuses the window and paints it whole; after that Pump drains the events, passes mouse input to
 * the surface and copies what was repainted. Pointer motion is held back and merged, and is
 * delivered before a button event or at the end of the event loop. The display connection stays
 * open across windows until the destructor.
 */
#include "platform/ui/x11_window.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <bit>

#include "platform/ui/colour.h"
#include "platform/ui/mouse.h"
#include "platform/ui/surface.h"
#include "platform/ui/x11_error_trap.h"

namespace quellar::ui {

namespace {

constexpr long kEventMask =
    ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | StructureNotifyMask;

// The button bits of an X event's state describe the moment just before it: a left press arrives
// without ssLeft, and its release arrives with it.
TShiftState ShiftFrom(unsigned state) {
  TShiftState s = 0;
  if (state & ShiftMask) s |= ssShift;
  if (state & ControlMask) s |= ssCtrl;
  if (state & Mod1Mask) s |= ssAlt;
  if (state & Button1Mask) s |= ssLeft;
  if (state & Button2Mask) s |= ssMiddle;
  if (state & Button3Mask) s |= ssRight;
  return s;
}

// Buttons 1 to 3; wheel and extra buttons are not mouse clicks for the controls.
bool ButtonFrom(unsigned button, TMouseButton* out) {
  switch (button) {
    case Button1: *out = TMouseButton::Left; return true;
    case Button2: *out = TMouseButton::Middle; return true;
    case Button3: *out = TMouseButton::Right; return true;
    default: return false;
  }
}

// Blit writes one uint32_t per pixel, so a depth is usable only if the server stores it in 32
// bits. Depth 24 alone does not promise that, as a server may pack it into 24.
bool HasZPixmap32(Display* d, int depth) {
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(d, &count);
  bool found = false;
  for (int i = 0; i < count; ++i)
    if (formats[i].depth == depth && formats[i].bits_per_pixel == 32) found = true;
  if (formats) XFree(formats);
  return found;
}

}  // namespace

std::unique_ptr<INativeWindow> CreateNativeWindow() { return std::make_unique<TX11Window>(); }

TX11Window::~TX11Window() {
  // The inner scope ends the trap before the connection closes, because the trap's destructor
  // still syncs on that display.
  if (display_.Get()) {
    tX11ErrorTrap trap(display_.Get());
    DestroyWindow();
  }
  display_.Close();
}

int TX11Window::PixelsPerInch() { return display_.Open() ? XServerPixelsPerInch(display_.Get()) : 96; }

bool TX11Window::Attach(uintptr_t parentId, TSurface& surface) {
  if (parentId == 0 || surface.Width() <= 0 || surface.Height() <= 0 || !display_.Open()) return false;
  Display* d = display_.Get();
  const auto parent = static_cast<Window>(parentId);
  tX11ErrorTrap trap(d);
  XWindowAttributes pa{};
  // A stale parent id shows up here as a caught error instead of ending the process. An InputOnly
  // parent is refused because X does not allow it an InputOutput child.
  if (!XGetWindowAttributes(d, parent, &pa) || trap.Failed() || pa.c_class != InputOutput) return false;
  // The pixmap, GC, image and channel layout were made for one visual, depth and size, so a window
  // that differs in one of them is rebuilt rather than moved.
  if (window_ &&
      (pa.visual != visual_ || pa.depth != depth_ || surface.Width() != width_ || surface.Height() != height_)) {
    DestroyWindow();
  }
  if (window_) {
    XReparentWindow(d, window_, parent, 0, 0);
  }
  // Set after the DestroyWindow above, which clears surface_, and before CreateWindow, which reads
  // the size from it.
  surface_ = &surface;
  if (!window_ && !CreateWindow(parent, pa)) {
    DestroyWindow();
    return false;
  }
  parent_ = parent;
  motionPending_ = false;
  // Paint now, so the window shows the form even if the first idle comes late.
  surface.InvalidateAll();
  surface.PaintDirty();
  // Taken and dropped, as the whole client area is copied next; left in place, the next Pump would
  // draw it a second time.
  surface.TakeUpdatedRect();
  Blit(surface.ClientRect());
  // Mapped after Blit, so the background pixmap already holds the form when the server first shows
  // the window.
  XMapRaised(d, window_);
  if (trap.Failed()) {
    DestroyWindow();
    return false;
  }
  return true;
}

// Builds the window and its drawing resources for the parent's visual. On false, what was made so
// far stays in the members and Attach releases it through DestroyWindow. The X calls hand out ids
// before the server has judged the requests, so a refusal by the server is noticed in Attach's
// trap, not here.
bool TX11Window::CreateWindow(Window parent, const XWindowAttributes& pa) {
  Display* d = display_.Get();
  Visual* v = pa.visual;
  if (!v || v->c_class != TrueColor || (pa.depth != 24 && pa.depth != 32) || !HasZPixmap32(d, pa.depth)) return false;
  visual_ = v;
  depth_ = pa.depth;
  width_ = surface_->Width();
  height_ = surface_->Height();
  auto channel = [](unsigned long mask) {
    tChannel c;
    if (mask == 0) return c;
    // Finds where the top 8 bits of a channel belong. Mask 0xFF0000 gives shift 16 and 8 bits; a
    // ten-bit mask 0x3FF00000 starts at bit 20, is cut to 8 bits and has its shift raised by 2 to
    // 22.
    c.shift = std::countr_zero(mask);
    c.bits = std::min(std::popcount(mask), 8);
    c.shift += std::popcount(mask) - c.bits;
    return c;
  };
  red_ = channel(v->red_mask);
  green_ = channel(v->green_mask);
  blue_ = channel(v->blue_mask);
  const uint64_t depthMask = depth_ >= 32 ? 0xFFFFFFFFull : ((1ull << depth_) - 1);
  // With colour masks covering 0xFFFFFF, depth 32 gives 0xFF000000, which keeps the pixels opaque
  // where the top byte is alpha, and depth 24 gives 0.
  fixedBits_ = static_cast<uint32_t>(~static_cast<uint64_t>(v->red_mask | v->green_mask | v->blue_mask) & depthMask);

  const auto w = static_cast<unsigned>(width_), h = static_cast<unsigned>(height_);
  pixmap_ = XCreatePixmap(d, parent, w, h, static_cast<unsigned>(depth_));
  XSetWindowAttributes wa{};
  wa.background_pixmap = pixmap_;
  wa.border_pixel = 0;
  wa.colormap = pa.colormap;
  wa.event_mask = kEventMask;
  // Parked at the root between close and open, it must never be managed as a
  // top-level window.
  wa.override_redirect = True;
  unsigned long valueMask = CWBackPixmap | CWBorderPixel | CWEventMask | CWOverrideRedirect;
  if (pa.colormap != None) valueMask |= CWColormap;
  window_ = XCreateWindow(d, parent, 0, 0, w, h, 0, depth_, InputOutput, v, valueMask, &wa);
  // One size only, for hosts that size their embedding from these hints.
  XSizeHints hints{};
  hints.flags = PMinSize | PMaxSize | PBaseSize;
  hints.min_width = hints.max_width = hints.base_width = width_;
  hints.min_height = hints.max_height = hints.base_height = height_;
  XSetWMNormalHints(d, window_, &hints);
  gc_ = XCreateGC(d, pixmap_, 0, nullptr);
  // Otherwise each XCopyArea from the pixmap would put a NoExpose event in the queue, whatever the
  // window's event mask says.
  XSetGraphicsExposures(d, gc_, False);
  // Sized before the image takes its address. staging_ must not be resized while image_ exists, or
  // the image would point at freed memory.
  staging_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0u);
  image_ = XCreateImage(d, v, static_cast<unsigned>(depth_), ZPixmap, 0, reinterpret_cast<char*>(staging_.data()), w, h,
                        32, width_ * 4);
  if (!image_) return false;
  // Blit stores pixels as native words, so the image is marked with this machine's byte order;
  // Xlib then swaps the bytes if the server's order differs.
  image_->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  return window_ != 0;
}

void TX11Window::DestroyWindow() {
  Display* d = display_.Get();
  if (window_) XDestroyWindow(d, window_);
  window_ = 0;
  ForgetWindow();
}

// Frees what does not go away with the window (pixmap, GC and image) without touching the window
// itself, so it also serves when the window is already gone. Clearing surface_ makes later mouse
// events and blits do nothing.
void TX11Window::ForgetWindow() {
  Display* d = display_.Get();
  if (pixmap_) XFreePixmap(d, pixmap_);
  if (gc_) XFreeGC(d, gc_);
  if (image_) {
    image_->data = nullptr;  // the pixels belong to staging_
    XDestroyImage(image_);
  }
  pixmap_ = 0;
  gc_ = nullptr;
  image_ = nullptr;
  window_ = 0;
  parent_ = 0;
  visual_ = nullptr;
  depth_ = 0;
  surface_ = nullptr;
}

void TX11Window::Detach() {
  if (!window_ || !parent_) return;
  // A drag cut short by the close ends as a release where the pointer was last.
  if (surface_ && surface_->CaptureControl()) surface_->MouseUp(TMouseButton::Left, 0, pointerX_, pointerY_);
  Display* d = display_.Get();
  tX11ErrorTrap trap(d);
  // Unmapped first, because XReparentWindow maps a mapped window again after moving it, and the
  // editor would appear in the corner of the screen.
  XUnmapWindow(d, window_);
  XReparentWindow(d, window_, DefaultRootWindow(d), 0, 0);
  // The window is kept for the next Attach; a zero parent_ marks it as detached and turns a second
  // Detach into a no-op.
  parent_ = 0;
  if (trap.Failed()) DestroyWindow();
}

void TX11Window::Pump() {
  if (!window_) return;
  Display* d = display_.Get();
  tX11ErrorTrap trap(d);
  // window_ is tested on each round because a DestroyNotify handled in the loop clears it. A
  // detached window still has its events drained, but is not painted.
  while (window_ && XPending(d) > 0) {
    XEvent event;
    XNextEvent(d, &event);
    HandleEvent(event);
  }
  SendMotion();
  if (window_ && parent_ && surface_) {
    surface_->PaintDirty();
    const TRect r = surface_->TakeUpdatedRect();
    if (!r.IsEmpty()) Blit(r);
  }
  if (trap.Failed() && window_) {
    // Something we drew on is gone; keep the window only if it still exists.
    XWindowAttributes wa{};
    if (!XGetWindowAttributes(d, window_, &wa) || trap.Failed()) ForgetWindow();
  }
}

void TX11Window::HandleEvent(const XEvent& event) {
  switch (event.type) {
    case DestroyNotify:
      if (event.xdestroywindow.window == window_) ForgetWindow();
      break;
    case MotionNotify:
      if (event.xmotion.window != window_) break;
      motionPending_ = true;
      // A later motion overwrites an earlier one, so a burst costs the surface one MouseMove. The
      // pointer position is kept separately for the release that Detach may have to send.
      motionX_ = pointerX_ = event.xmotion.x;
      motionY_ = pointerY_ = event.xmotion.y;
      motionState_ = event.xmotion.state;
      break;
    case ButtonPress:
    case ButtonRelease: {
      TMouseButton button;
      if (event.xbutton.window != window_ || !surface_ || !ButtonFrom(event.xbutton.button, &button)) break;
      // Keeps the order the user made: after motions to (10,10) and (20,5), a press sends
      // MouseMove at (20,5) and then MouseDown.
      SendMotion();
      pointerX_ = event.xbutton.x;
      pointerY_ = event.xbutton.y;
      const TShiftState shift = ShiftFrom(event.xbutton.state);
      if (event.type == ButtonPress)
        surface_->MouseDown(button, shift, event.xbutton.x, event.xbutton.y);
      else
        surface_->MouseUp(button, shift, event.xbutton.x, event.xbutton.y);
      break;
    }
    default: break;  // exposures are repainted by the server from the background pixmap
  }
}

void TX11Window::SendMotion() {
  if (!motionPending_) return;
  motionPending_ = false;
  if (surface_) surface_->MouseMove(ShiftFrom(motionState_), motionX_, motionY_);
}

void TX11Window::Blit(const TRect& area) {
  if (!window_ || !surface_ || !image_) return;
  // Clipping to both sizes keeps the loops inside staging_ and inside the framebuffer, even if the
  // surface's size no longer matches the window's.
  const TRect r = area.Intersect(TRect{0, 0, width_, height_}).Intersect(surface_->ClientRect());
  if (r.IsEmpty()) return;
  const TBitmap& fb = surface_->Framebuffer();
  auto place = [](int channel, const tChannel& c) {
    // Drops the low bits a narrow channel cannot hold: 200 in a 5-bit channel at shift 11 becomes
    // 200 >> 3 = 25, then 25 << 11 = 0xC800.
    return c.bits <= 0 ? 0u : (static_cast<uint32_t>(channel) >> (8 - c.bits)) << c.shift;
  };
  for (int y = r.Top; y < r.Bottom; ++y) {
    const TColour* src = fb.ScanLine(y);
    uint32_t* out = staging_.data() + static_cast<size_t>(y) * width_;
    for (int x = r.Left; x < r.Right; ++x) {
      const TColour c = src[x];
      out[x] = place(RedOf(c), red_) | place(GreenOf(c), green_) | place(BlueOf(c), blue_) | fixedBits_;
    }
  }
  Display* d = display_.Get();
  // The pixmap is updated before the window, so what the server repaints on exposure matches what
  // was last drawn.
  XPutImage(d, pixmap_, gc_, image_, r.Left, r.Top, r.Left, r.Top, static_cast<unsigned>(r.Width()),
            static_cast<unsigned>(r.Height()));
  XCopyArea(d, pixmap_, window_, gc_, r.Left, r.Top, static_cast<unsigned>(r.Width()),
            static_cast<unsigned>(r.Height()), r.Left, r.Top);
  XFlush(d);
}

}  // namespace quellar::ui
