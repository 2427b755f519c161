// Catches the X errors of one display connection for the length of a scope.
//
// Xlib's default error handler ends the process, which inside a host would end
// the host. Around every call that can fail (a parent window the host handed
// us, a window the host may have destroyed) the editor installs this trap; on
// leaving the scope it syncs, so every error of the requests made inside has
// arrived, and puts the previous handler back. Errors of other connections (the
// host's own) go on to the previous handler.
//
// Traps do not nest; one at a time in the process (a lock keeps others waiting).
#pragma once

#include <X11/Xlib.h>

#include <mutex>

namespace quellar::ui {

class tX11ErrorTrap {
 public:
  explicit tX11ErrorTrap(Display* display);
  ~tX11ErrorTrap();
  tX11ErrorTrap(const tX11ErrorTrap&) = delete;
  tX11ErrorTrap& operator=(const tX11ErrorTrap&) = delete;

  // Syncs and tells whether any request made so far in the scope failed.
  bool Failed();
  // The error code of the first failure (0 when none).
  int FirstError() const;

 private:
  std::unique_lock<std::mutex> lock_;
  Display* display_;
  XErrorHandler previous_;
};

}  // namespace quellar::ui
