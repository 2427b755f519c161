// The validator's own X connection: parent windows for a plug-in's editor, what the
// editor put into them, pixels, focus, and a count of X protocol errors.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/vst2-validate/host.h"

namespace vv {

class tXSession {
 public:
  // Whether an X display can be reached; *why when not.
  static bool Available(std::string* why);
  tXSession() = default;
  ~tXSession();
  tXSession(const tXSession&) = delete;
  tXSession& operator=(const tXSession&) = delete;

  // Connects and installs the error counter; fails the case when it cannot.
  bool Open(tCase& c);
  Display* Dpy() const { return dpy_; }

  // A mapped top-level window of the given size, as a host's editor frame.
  Window NewParent(int width, int height);
  void Destroy(Window w);
  void Sync();

  std::vector<Window> Children(Window parent);
  // Children that are mapped (viewable).
  std::vector<Window> MappedChildren(Window parent);
  // The same, after waiting up to 1 s for the server to catch up with what the plug-in
  // sent on its own connection: for some child to appear (wantAny) or for all to go.
  std::vector<Window> MappedChildrenSettled(Window parent, bool wantAny);
  bool Geometry(Window w, int* x, int* y, int* width, int* height);
  // The window's pixels (24-bit colour as 0xRRGGBB); false when it cannot be read.
  bool Snapshot(Window w, std::vector<uint32_t>* pixels);
  static bool Blank(const std::vector<uint32_t>& pixels);

  Window Focus();
  void SetFocus(Window w);

 private:
  Display* dpy_ = nullptr;
  std::vector<Window> owned_;
};

// X errors seen in this process on any connection whose errors reach our handler.
uint64_t XErrorCount();
std::string LastXError();
// Whether a plug-in replaced the process-wide X error handler with its own.
bool XErrorHandlerReplaced();

// Editor requests, counted like every other call.
bool EditorRect(tInstance& fx, int* width, int* height);
// `count` effEditIdle calls, `pauseMs` apart, with the validator's events drained.
void EditorIdle(tInstance& fx, tXSession& x, int count, int pauseMs = 5);
// Reports the X errors and editor cycles of a case to the run's figures.
void ReportX(tCase& c, uint64_t errorsBefore, uint64_t cycles);

}  // namespace vv
