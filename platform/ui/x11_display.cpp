/*
 * Opens and closes one display connection and works out the pixel density of the server behind it.
 * Each candidate density goes through Sensible, which turns unusable numbers into 0, so a zero
 * simply sends XServerPixelsPerInch on to its next source.
 */
#include "platform/ui/x11_display.h"

#include <X11/Xresource.h>

#include <cmath>
#include <cstdlib>
#include <mutex>

namespace quellar::ui {

namespace {
constexpr int kDefaultPpi = 96;
constexpr int kMinPpi = 24;
constexpr int kMaxPpi = 1000;

// lround has no defined result for NaN or infinity, so those are turned away first. The range is
// checked after rounding: 23.5 becomes 24 and passes.
int Sensible(double ppi) {
  if (!std::isfinite(ppi)) return 0;
  const long v = std::lround(ppi);
  return (v >= kMinPpi && v <= kMaxPpi) ? static_cast<int>(v) : 0;
}
}  // namespace

bool tX11Display::Open() {
  if (!display_) display_ = XOpenDisplay(nullptr);
  return display_ != nullptr;
}

void tX11Display::Close() {
  if (display_) XCloseDisplay(display_);
  display_ = nullptr;
}

double XftDpiFromResources(const char* resources) {
  if (!resources) return 0.0;
  static std::once_flag once;
  std::call_once(once, [] { XrmInitialize(); });
  XrmDatabase db = XrmGetStringDatabase(resources);
  if (!db) return 0.0;
  double dpi = 0.0;
  char* type = nullptr;
  XrmValue value{};
  if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
    char* end = nullptr;
    dpi = std::strtod(value.addr, &end);
    if (end == value.addr) dpi = 0.0;
  }
  XrmDestroyDatabase(db);
  return dpi;
}

int XServerPixelsPerInch(Display* display) {
  if (!display) return kDefaultPpi;
  if (const int xft = Sensible(XftDpiFromResources(XResourceManagerString(display)))) return xft;
  const int screen = DefaultScreen(display);
  const int mm = DisplayWidthMM(display, screen);
  // A width of 0 mm would divide by zero. With 1920 pixels over 508 mm the result is 1920 * 25.4 /
  // 508 = 96.
  if (mm > 0) {
    if (const int fromSize = Sensible(DisplayWidth(display, screen) * 25.4 / mm)) return fromSize;
  }
  return kDefaultPpi;
}

}  // namespace quellar::ui
