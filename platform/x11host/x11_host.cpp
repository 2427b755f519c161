/*
 * Gives a host program its side of X11: a private Xvfb server run as a child process, a top-level
 * window, a check for close requests and a copy of a window's pixels. The server must be started
 * first when there is no desktop, and its display name is then used to open the connection. The
 * window functions work on the caller's connection and leave it open.
 */
#include "platform/x11host/x11_host.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cstring>

namespace qhost {

bool tXvfbServer::Start(std::string* error, int width, int height) {
  Stop();
  int fds[2];
  if (pipe(fds) != 0) {
    if (error) *error = "cannot make a pipe for Xvfb";
    return false;
  }
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  const std::string fd = std::to_string(fds[1]);
  // The child inherits the write end of the pipe under the same number, which is the number passed
  // to -displayfd.
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    const int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      dup2(devnull, 0);
      dup2(devnull, 1);
      dup2(devnull, 2);
    }
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    // Reached when Xvfb could not be run. _exit skips the exit handlers and stdio buffers copied
    // from the parent, which would otherwise run or be written twice.
    _exit(127);
  }
  // With the parent's copy closed, a server that dies makes read return 0, so the wait below ends
  // at once instead of running out.
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    if (error) *error = "cannot start Xvfb";
    return false;
  }
  // Xvfb writes its display number once it accepts connections.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // Up to 100 waits of 100 ms, about ten seconds without data. The number may arrive in pieces, so
  // it counts as complete at the newline: "99\n" becomes ":99".
  for (int waited = 0; waited < 100 && number.find('\n') == std::string::npos; ++waited) {
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[32];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    Stop();
    if (error) *error = "Xvfb did not start (is the xvfb package installed?)";
    return false;
  }
  // Appended, not ":" + number: GCC 12 at -O3 warns falsely (-Wrestrict) on the latter.
  number.resize(number.find('\n'));
  name_.assign(1, ':');
  name_.append(number);
  return true;
}

void tXvfbServer::Stop() {
  // The test matters because kill with -1 would signal every process the user may signal. waitpid
  // then blocks until the server has ended and leaves no zombie.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
  name_.clear();
}

Window CreateHostWindow(Display* d, int x, int y, int width, int height, const std::string& title) {
  const int screen = DefaultScreen(d);
  XSetWindowAttributes wa{};
  wa.background_pixel = 0x303030;
  // Needed for the DestroyNotify that HostWindowCloseRequested looks for; client messages arrive
  // without being selected.
  wa.event_mask = StructureNotifyMask;
  const Window w =
      XCreateWindow(d, RootWindow(d, screen), x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                    CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &wa);
  XStoreName(d, w, title.c_str());
  XSizeHints* hints = XAllocSizeHints();
  if (hints) {
    hints->flags = PMinSize | PMaxSize | PPosition;
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height;
    hints->x = x;
    hints->y = y;
    XSetWMNormalHints(d, w, hints);
    XFree(hints);
  }
  // Without this protocol a window manager usually closes the window by cutting the whole
  // connection, which ends an Xlib program.
  Atom deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(d, w, &deleteWindow, 1);
  XMapWindow(d, w);
  XSync(d, False);
  return w;
}

// Empties the event queue of the whole connection and drops what it does not recognise, so other
// code that needs events from the same connection must read them before this call.
bool HostWindowCloseRequested(Display* d, Window w) {
  const Atom deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
  bool requested = false;
  while (XPending(d) > 0) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == ClientMessage && e.xclient.window == w && static_cast<Atom>(e.xclient.data.l[0]) == deleteWindow)
      requested = true;
    if (e.type == DestroyNotify && e.xdestroywindow.window == w) requested = true;
  }
  return requested;
}

bool CaptureWindow(Display* d, Window w, quellar::ui::TBitmap* picture) {
  XWindowAttributes wa{};
  // XGetImage on a window that is not viewable raises an X error rather than just failing, so the
  // map state is checked first.
  if (!XGetWindowAttributes(d, w, &wa) || wa.map_state != IsViewable || !wa.visual || wa.visual->c_class != TrueColor)
    return false;
  XImage* image =
      XGetImage(d, w, 0, 0, static_cast<unsigned>(wa.width), static_cast<unsigned>(wa.height), AllPlanes, ZPixmap);
  if (!image) return false;
  auto channel = [](unsigned long pixel, unsigned long mask) {
    if (!mask) return 0;
    const int shift = std::countr_zero(mask), bits = std::popcount(mask);
    const unsigned long v = (pixel & mask) >> shift;
    // Wide channels keep their top 8 bits and narrow ones are stretched to the full range: in 5
    // bits, 31 becomes 255 and 16 becomes 16 * 255 / 31 = 131.
    return bits >= 8 ? static_cast<int>(v >> (bits - 8)) : static_cast<int>(v * 255 / ((1ul << bits) - 1));
  };
  picture->SetSize(wa.width, wa.height);
  for (int y = 0; y < wa.height; ++y)
    for (int x = 0; x < wa.width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      picture->SetPixel(x, y,
                        quellar::ui::MakeColour(channel(p, image->red_mask), channel(p, image->green_mask),
                                                channel(p, image->blue_mask)));
    }
  XDestroyImage(image);
  return true;
}

}  // namespace qhost
