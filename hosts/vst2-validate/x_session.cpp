/*
 * Gives editor cases a host-side X connection, makes parent windows for the editors, and inspects
 * what appears in them: child windows, geometry, pixels and focus. Open must succeed before the
 * methods that work on the session's connection are used. X errors go to one process-wide handler
 * that only counts them and keeps the last text; ReportX compares that count with an earlier one
 * and fails the case if it grew.
 */
#include "hosts/vst2-validate/x_session.h"

#include <X11/Xutil.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vv {

namespace {

std::atomic<uint64_t> g_errors{0};
char g_lastError[256];

// Xlib's default handler ends the process on a protocol error. This one records it and returns, so
// the case can go on and report it; Xlib ignores the return value.
int CountError(Display* dpy, XErrorEvent* e) {
  g_errors.fetch_add(1);
  char text[160] = {};
  XGetErrorText(dpy, e->error_code, text, sizeof text);
  std::snprintf(g_lastError, sizeof g_lastError, "%s (request %d.%d, resource 0x%lx)", text, e->request_code,
                e->minor_code, e->resourceid);
  return 0;
}

void Pause(int ms) {
  struct timespec ts {
    // nanosleep wants less than a full second in the nanoseconds: 1500 ms becomes 1 s and
    // 500000000 ns.
    ms / 1000, (ms % 1000) * 1000000L
  };
  nanosleep(&ts, nullptr);
}

// A server that has just lost many clients of an earlier case may refuse for a moment.
Display* OpenDisplayPatiently() {
  Display* d = nullptr;
  // Up to 100 attempts with 50 ms between them, so it gives up after about 5 s of waiting.
  for (int i = 0; i < 100 && !d; ++i) {
    d = XOpenDisplay(nullptr);
    if (!d) Pause(50);
  }
  return d;
}

}  // namespace

uint64_t XErrorCount() { return g_errors.load(); }
std::string LastXError() { return g_lastError; }

// Xlib tells the current handler only when a new one is set, so asking also puts CountError back.
// A second call in a row therefore returns false.
bool XErrorHandlerReplaced() {
  auto previous = XSetErrorHandler(CountError);
  return previous != CountError;
}

bool tXSession::Available(std::string* why) {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) {
    *why = "DISPLAY is not set (run under Xvfb, or pass --skip-gui)";
    return false;
  }
  Display* d = OpenDisplayPatiently();
  if (!d) {
    *why = std::string("cannot open display ") + name;
    return false;
  }
  XCloseDisplay(d);
  return true;
}

tXSession::~tXSession() {
  if (!dpy_) return;
  for (Window w : owned_) XDestroyWindow(dpy_, w);
  XCloseDisplay(dpy_);
}

bool tXSession::Open(tCase& c) {
  XInitThreads();
  XSetErrorHandler(CountError);
  dpy_ = OpenDisplayPatiently();
  if (!dpy_) {
    c.Fail("cannot open the X display");
    return false;
  }
  return true;
}

Window tXSession::NewParent(int width, int height) {
  const int screen = DefaultScreen(dpy_);
  XSetWindowAttributes a{};
  a.background_pixel = BlackPixel(dpy_, screen);
  a.event_mask = StructureNotifyMask | SubstructureNotifyMask | ExposureMask | FocusChangeMask;
  Window w =
      XCreateWindow(dpy_, RootWindow(dpy_, screen), 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                    0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &a);
  XMapWindow(dpy_, w);
  XSync(dpy_, False);
  // Remembered so that the destructor removes windows the case did not destroy itself.
  owned_.push_back(w);
  return w;
}

void tXSession::Destroy(Window w) {
  XDestroyWindow(dpy_, w);
  XSync(dpy_, False);
  // Forgets the window, as destroying it again in the destructor would raise an X error.
  for (auto it = owned_.begin(); it != owned_.end(); ++it)
    if (*it == w) {
      owned_.erase(it);
      break;
    }
}

// Waits until the server has handled the requests sent so far, then discards the queued events,
// which would otherwise pile up.
void tXSession::Sync() {
  XSync(dpy_, False);
  while (XPending(dpy_)) {
    XEvent e;
    XNextEvent(dpy_, &e);
  }
}

// Returns an empty list when the query fails, for instance because the parent is gone.
std::vector<Window> tXSession::Children(Window parent) {
  std::vector<Window> out;
  Window root = 0, par = 0, *kids = nullptr;
  unsigned n = 0;
  XSync(dpy_, False);
  if (XQueryTree(dpy_, parent, &root, &par, &kids, &n)) {
    out.assign(kids, kids + n);
    if (kids) XFree(kids);
  }
  return out;
}

std::vector<Window> tXSession::MappedChildren(Window parent) {
  std::vector<Window> out;
  for (Window w : Children(parent)) {
    XWindowAttributes a{};
    // IsViewable also requires all ancestors to be mapped, so a child of an unmapped parent is
    // left out.
    if (XGetWindowAttributes(dpy_, w, &a) && a.map_state == IsViewable) out.push_back(w);
  }
  return out;
}

// Polls until there are mapped children (wantAny) or none are left, for about 1 s at most. The
// last list is returned even if the wanted state never came, so the caller has to check it.
std::vector<Window> tXSession::MappedChildrenSettled(Window parent, bool wantAny) {
  std::vector<Window> kids = MappedChildren(parent);
  for (int i = 0; i < 20 && kids.empty() == wantAny; ++i) {
    Pause(50);
    kids = MappedChildren(parent);
  }
  return kids;
}

bool tXSession::Geometry(Window w, int* x, int* y, int* width, int* height) {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(dpy_, w, &a)) return false;
  *x = a.x;
  *y = a.y;
  *width = a.width;
  *height = a.height;
  return true;
}

bool tXSession::Snapshot(Window w, std::vector<uint32_t>* pixels) {
  XWindowAttributes a{};
  XSync(dpy_, False);
  if (!XGetWindowAttributes(dpy_, w, &a) || a.map_state != IsViewable) return false;
  // The window may vanish between the query and the image request. Comparing the count after a
  // sync exposes an error even when an image came back.
  const uint64_t errors = XErrorCount();
  XImage* img =
      XGetImage(dpy_, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  XSync(dpy_, False);
  if (!img) return false;
  pixels->resize(static_cast<size_t>(a.width) * static_cast<size_t>(a.height));
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      (*pixels)[static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x)] =
          static_cast<uint32_t>(XGetPixel(img, x, y) & 0xFFFFFF);
  XDestroyImage(img);
  return XErrorCount() == errors;
}

// Any single colour counts as blank, not just black, and so does an empty vector.
bool tXSession::Blank(const std::vector<uint32_t>& pixels) {
  for (uint32_t p : pixels)
    if (p != pixels.front()) return false;
  return true;
}

Window tXSession::Focus() {
  Window w = 0;
  int revert = 0;
  XGetInputFocus(dpy_, &w, &revert);
  return w;
}

void tXSession::SetFocus(Window w) {
  XSetInputFocus(dpy_, w, RevertToParent, CurrentTime);
  XSync(dpy_, False);
}

// Returns false without a rectangle or with an empty one. Edges of top 0, left 0, bottom 100 and
// right 200 give 200 x 100.
bool EditorRect(tInstance& fx, int* width, int* height) {
  vst2::ERect* rect = nullptr;
  fx.Dispatch(vst2::effEditGetRect, 0, 0, &rect);
  if (!rect) return false;
  *width = rect->right - rect->left;
  *height = rect->bottom - rect->top;
  return *width > 0 && *height > 0;
}

void EditorIdle(tInstance& fx, tXSession& x, int count, int pauseMs) {
  for (int i = 0; i < count; ++i) {
    fx.Dispatch(vst2::effEditIdle);
    x.Sync();
    if (pauseMs > 0) Pause(pauseMs);
  }
}

// errorsBefore must be an XErrorCount taken before the work being judged. A replaced handler is
// only noted, not failed, and the check installs the counting handler again.
void ReportX(tCase& c, uint64_t errorsBefore, uint64_t cycles) {
  const uint64_t errors = XErrorCount() - errorsBefore;
  RunFigures().xErrors += errors;
  RunFigures().editorCycles += cycles;
  if (errors) c.Fail("%llu X errors, the last: %s", (unsigned long long)errors, LastXError().c_str());
  if (XErrorHandlerReplaced()) c.Note("the plug-in replaced the process-wide X error handler");
}

}  // namespace vv
