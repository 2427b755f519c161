// A private X server per test process, a host window of the test's own, and the
// built plug-in's editor opened in it, with helpers to click, drag, idle and look.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <deque>
#include <vector>

#include "editor/form_layout.h"
#include "formats/vst2/vst2_abi.h"
#include "platform/png/png_io.h"
#include "renderer/lib/hosted_effect.h"
#include "renderer/lib/plugin_library.h"
#include "platform/x11host/x11_host.h"

namespace quellar::x11test {

// Where the test's host windows sit on the screen (no window manager runs).
constexpr int kHostX = 40;
constexpr int kHostY = 30;

// Counts X errors on the test's own connection; installed for the whole test.
inline int gHostErrors = 0;
inline int CountingHandler(Display*, XErrorEvent*) {
  ++gHostErrors;
  return 0;
}

// One instance of the plug-in with its editor in a host window.
struct tEditorUnderTest {
  std::unique_ptr<qhost::tHostedEffect> fx;
  Window parent = 0;
};

class EditorX11Test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    server_ = new qhost::tXvfbServer;
    ASSERT_TRUE(server_->Start(&error)) << error;
    setenv("DISPLAY", server_->DisplayName().c_str(), 1);  // the plug-in opens its own connection
    display_ = XOpenDisplay(server_->DisplayName().c_str());
    ASSERT_NE(display_, nullptr);
  }
  static void TearDownTestSuite() {
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(display_, nullptr);
    std::string error;
    ASSERT_TRUE(library_.Load(QUELLAR_PLUGIN_PATH, &error)) << error;
    gHostErrors = 0;
    previousHandler_ = XSetErrorHandler(CountingHandler);
  }
  void TearDown() override {
    for (auto& e : editors_) {
      e.fx.reset();
      if (e.parent) XDestroyWindow(display_, e.parent);
    }
    editors_.clear();
    XSync(display_, False);
    EXPECT_EQ(gHostErrors, 0) << "X errors on the host's connection";
    XSetErrorHandler(previousHandler_);
  }

  Display* D() const { return display_; }

  // A new instance and a host window for it (not yet opened).
  tEditorUnderTest& NewInstance(int x = kHostX, int y = kHostY,
                                vst2::HostCallback callback = qhost::DefaultHostCallback) {
    std::string error;
    tEditorUnderTest e;
    e.fx = qhost::tHostedEffect::Create(library_, &error, callback);
    EXPECT_TRUE(e.fx) << error;
    e.fx->Start(44100.0f, 512);
    e.parent = qhost::CreateHostWindow(display_, x, y, layout::kFormWidth, layout::kFormHeight, "host");
    editors_.push_back(std::move(e));
    return editors_.back();
  }
  static bool Open(tEditorUnderTest& e) {
    return e.fx->Dispatch(vst2::effEditOpen, 0, 0, reinterpret_cast<void*>(e.parent)) != 0;
  }
  // Lets the server deliver everything sent so far, then gives the editor idles.
  void Settle(tEditorUnderTest& e, int idles = 3) {
    XSync(display_, False);
    for (int i = 0; i < idles; ++i) e.fx->Dispatch(vst2::effEditIdle);
    XSync(display_, False);
  }

  // Pointer and buttons, in coordinates of the host window at (kHostX, kHostY).
  void MoveTo(int x, int y) { XTestFakeMotionEvent(display_, -1, kHostX + x, kHostY + y, CurrentTime); }
  void Press() { XTestFakeButtonEvent(display_, 1, True, CurrentTime); }
  void Release() { XTestFakeButtonEvent(display_, 1, False, CurrentTime); }
  void Click(tEditorUnderTest& e, int x, int y) {
    MoveTo(x, y);
    Press();
    Release();
    Settle(e);
  }

  // The editor's window asks for the form's size and no other (WM_NORMAL_HINTS):
  // hosts size their embedding from these hints.
  void ExpectFixedSizeHints(Window w) const {
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(display_, w, &hints, &supplied)) << "no WM_NORMAL_HINTS";
    const long fixed = PMinSize | PMaxSize | PBaseSize;
    EXPECT_EQ(hints.flags & fixed, fixed);
    const int sizes[][2] = {{hints.min_width, hints.min_height},
                            {hints.max_width, hints.max_height},
                            {hints.base_width, hints.base_height}};
    for (const auto& size : sizes) {
      EXPECT_EQ(size[0], layout::kFormWidth);
      EXPECT_EQ(size[1], layout::kFormHeight);
    }
  }

  std::vector<Window> Children(Window w) const {
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    std::vector<Window> out;
    if (XQueryTree(display_, w, &root, &parent, &kids, &n)) out.assign(kids, kids + n);
    if (kids) XFree(kids);
    return out;
  }

  // The host window as the screen shows it, also written to the snapshot folder.
  ui::TBitmap Shot(Window w, const std::string& name) {
    XSync(display_, False);
    ui::TBitmap picture;
    EXPECT_TRUE(qhost::CaptureWindow(display_, w, &picture));
    png::WritePng(std::string(QUELLAR_SNAPSHOT_DIR) + "/editor_" + name + ".png", picture);
    return picture;
  }

  // Where a knob's pointer dot is centred for value v (form coordinates).
  static ui::TPoint DotCentre(const layout::tKnobLayout& k, float v) {
    const double t = layout::kKnobWedge / 2.0 - 0.25 + (1.0 - layout::kKnobWedge) * (1.0 - v);
    const double a = 2 * 3.14159265358979 * static_cast<float>(t);
    return {k.Left + 47 + static_cast<int>(std::nearbyint(std::cos(a) * 9)),
            k.Top + 42 - static_cast<int>(std::nearbyint(std::sin(a) * 9))};
  }
  // The dot is pale; the cap around it is green (or pale grey with a dark dot rim).
  static bool DotAt(const ui::TBitmap& shot, ui::TPoint c) {
    int pale = 0;
    for (int y = c.Y - 1; y <= c.Y; ++y)
      for (int x = c.X - 1; x <= c.X; ++x) {
        const ui::TColour p = shot.Pixel(x, y);
        if (ui::RedOf(p) > 200 && ui::GreenOf(p) > 200 && ui::BlueOf(p) > 180) ++pale;
      }
    return pale >= 3;
  }
  // A point at `radius` from a knob's centre, `turns` counter-clockwise from 3 o'clock.
  static ui::TPoint KnobPoint(const layout::tKnobLayout& k, double turns, double radius = 20) {
    const double a = 2 * 3.14159265358979 * turns;
    return {k.Left + 47 + static_cast<int>(std::lround(radius * std::cos(a))),
            k.Top + 42 - static_cast<int>(std::lround(radius * std::sin(a)))};
  }

  qhost::tPluginLibrary library_;
  std::deque<tEditorUnderTest> editors_;  // references stay valid as it grows
  XErrorHandler previousHandler_ = nullptr;
  static inline qhost::tXvfbServer* server_ = nullptr;
  static inline Display* display_ = nullptr;
};

}  // namespace quellar::x11test
