/*
 * Counts the X errors of one connection by swapping the process-wide error handler for the life of
 * an object. Errors arrive later than the requests that caused them, so Failed and the destructor
 * sync while the trap's handler is still installed.
 */
#include "platform/ui/x11_error_trap.h"

namespace quellar::ui {

namespace {
// The process has one error handler; these describe the trap that holds it.
std::mutex gTrapMutex;
Display* gTrapDisplay = nullptr;
XErrorHandler gPrevious = nullptr;
int gErrors = 0;
int gFirstError = 0;

int TrapHandler(Display* display, XErrorEvent* event) {
  if (display == gTrapDisplay) {
    if (gErrors++ == 0) gFirstError = event->error_code;
    return 0;
  }
  return gPrevious ? gPrevious(display, event) : 0;
}
}  // namespace

tX11ErrorTrap::tX11ErrorTrap(Display* display) : lock_(gTrapMutex), display_(display) {
  gTrapDisplay = display;
  gErrors = 0;
  gFirstError = 0;
  previous_ = XSetErrorHandler(TrapHandler);
  gPrevious = previous_;
}

tX11ErrorTrap::~tX11ErrorTrap() {
  if (display_) XSync(display_, False);
  XSetErrorHandler(previous_);
  gTrapDisplay = nullptr;
  gPrevious = nullptr;
}

bool tX11ErrorTrap::Failed() {
  if (display_) XSync(display_, False);
  return gErrors > 0;
}

// Does not sync by itself: call Failed first, so that errors of recent requests have been counted.
int tX11ErrorTrap::FirstError() const { return gFirstError; }

}  // namespace quellar::ui
