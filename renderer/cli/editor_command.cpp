// quellar-render --edit and --screenshot FILE: the plug-in's editor in a window of
// this tool's own, for trying it without a DAW, or as a PNG picture of the editor
// as it opens. Both use X11 as Linux hosts do: the editor is opened inside our
// window (effEditOpen with its id) and driven by effEditIdle about 60 times a
// second. --screenshot starts a private X server when no DISPLAY is set.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/png/png_io.h"
#include "renderer/cli/arguments.h"
#include "renderer/cli/command_table.h"
#include "renderer/cli/plugin_session.h"
#include "platform/x11host/x11_host.h"

namespace {

constexpr float kEditorSampleRate = 44100.0f;
constexpr auto kIdlePeriod = std::chrono::milliseconds(16);
constexpr int kIdlesBeforePicture = 5;

struct tDisplayCloser {
  void operator()(Display* d) const {
    if (d) XCloseDisplay(d);
  }
};

// The editor of one instance, opened in a host window of its own size.
class tEditorWindow {
 public:
  bool Open(qhost::tHostedEffect& fx, Display* display, std::string* error) {
    if (!(fx.Raw()->flags & vst2::effFlagsHasEditor)) return Fail(error, "the plug-in has no editor");
    vst2::ERect* rect = nullptr;
    fx.Dispatch(vst2::effEditGetRect, 0, 0, &rect);
    if (!rect || rect->right - rect->left <= 0 || rect->bottom - rect->top <= 0)
      return Fail(error, "the plug-in reports no editor size");
    fx_ = &fx;
    display_ = display;
    window_ = qhost::CreateHostWindow(display, 0, 0, rect->right - rect->left, rect->bottom - rect->top,
                                      fx.EffectName().empty() ? "Editor" : fx.EffectName());
    if (fx.Dispatch(vst2::effEditOpen, 0, 0, reinterpret_cast<void*>(window_)) == 0)
      return Fail(error, "the plug-in could not open its editor");
    open_ = true;
    return true;
  }
  ~tEditorWindow() {
    if (open_) fx_->Dispatch(vst2::effEditClose);
    if (window_) XDestroyWindow(display_, window_);
    if (display_) XSync(display_, False);
  }
  void Idle() { fx_->Dispatch(vst2::effEditIdle); }
  Window Id() const { return window_; }

 private:
  static bool Fail(std::string* error, const std::string& message) {
    *error = message;
    return false;
  }
  qhost::tHostedEffect* fx_ = nullptr;
  Display* display_ = nullptr;
  Window window_ = 0;
  bool open_ = false;
};

int RunEdit(const tArguments& args) {
  std::unique_ptr<Display, tDisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) return Fail("cannot open the X display (is DISPLAY set?)");
  tPluginSession session;
  std::string error;
  if (!OpenSession(args, kEditorSampleRate, &session, &error)) return Fail(error);
  tEditorWindow editor;
  if (!editor.Open(*session.effect, display.get(), &error)) return Fail(error);
  while (!qhost::HostWindowCloseRequested(display.get(), editor.Id())) {
    editor.Idle();
    std::this_thread::sleep_for(kIdlePeriod);
  }
  return 0;
}

int RunScreenshot(const tArguments& args) {
  qhost::tXvfbServer server;
  std::string error;
  const char* env = std::getenv("DISPLAY");
  if ((!env || !*env)) {
    if (!server.Start(&error)) return Fail(error);
    setenv("DISPLAY", server.DisplayName().c_str(), 1);  // the plug-in opens its own connection
  }
  std::unique_ptr<Display, tDisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) return Fail("cannot open the X display");
  tPluginSession session;
  if (!OpenSession(args, kEditorSampleRate, &session, &error)) return Fail(error);
  quellar::ui::TBitmap picture;
  {
    tEditorWindow editor;
    if (!editor.Open(*session.effect, display.get(), &error)) return Fail(error);
    for (int i = 0; i < kIdlesBeforePicture; ++i) {
      editor.Idle();
      std::this_thread::sleep_for(kIdlePeriod);
    }
    XSync(display.get(), False);
    if (!qhost::CaptureWindow(display.get(), editor.Id(), &picture)) return Fail("cannot read the editor's window");
  }
  if (!quellar::png::WritePng(args.commandValue, picture, &error)) return Fail(error);
  return 0;
}

const tCommandRegistration kEdit({"--edit", "", 0, 0, "--edit [--plugin PATH] [--set NAME=VALUE]...",
                                  "open the plug-in's editor in a window of its own", RunEdit});
const tCommandRegistration kScreenshot({"--screenshot", "FILE", 0, 0,
                                        "--screenshot FILE [--plugin PATH] [--set NAME=VALUE]...",
                                        "write a PNG picture of the editor as it opens", RunScreenshot});

}  // namespace
