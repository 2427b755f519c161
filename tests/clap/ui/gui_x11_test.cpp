// The CLAP editor in a private X server, embedded in a window of the test's own
// as a CLAP host embeds it: its fixed size, open/close cycles that leave nothing
// behind, idle from the host's timer (or, without one, from main-thread
// callbacks), host values shown on the form, and the user's edits reaching the
// host as gesture begin / value / end events, through process while processing
// and through a requested flush while not.
#include <gtest/gtest.h>

#include <cmath>

#include "core/parameter_units.h"
#include "formats/clap/clap_identity.h"
#include "hosts/clap-probe/clap_host.h"
#include "tests/host_x11/editor_x11_fixture.h"

namespace quellar::x11test {
namespace {

using namespace quellar::clap;
using layout::kButtons;
using layout::kKnobs;

class ClapGuiTest : public EditorX11Test {
 protected:
  void SetUp() override {
    EditorX11Test::SetUp();
    std::string error;
    ASSERT_TRUE(clapLibrary_.Load(QUELLAR_CLAP_PATH, &error)) << error;
    parent_ = qhost::CreateHostWindow(D(), kHostX, kHostY, layout::kFormWidth, layout::kFormHeight, "clap host");
  }
  void TearDown() override {
    fx_.reset();
    if (parent_) XDestroyWindow(D(), parent_);
    EXPECT_TRUE(host_.Violations().empty()) << host_.Violations().front();
    EditorX11Test::TearDown();
  }
  const tPluginGui* Gui() { return fx_->Extension<tPluginGui>(kExtGui); }
  void NewPlugin() {
    fx_ = std::make_unique<qclap::tClapInstance>(clapLibrary_, host_, kPluginId);
    ASSERT_TRUE(*fx_);
  }
  // create, size, parent, show: the editor in our window.
  void Open() {
    const tPlugin* p = fx_->Plugin();
    ASSERT_TRUE(Gui()->create(p, kWindowApiX11, false));
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(Gui()->getSize(p, &w, &h));
    EXPECT_EQ(w, uint32_t(layout::kFormWidth));
    EXPECT_EQ(h, uint32_t(layout::kFormHeight));
    tWindow window{kWindowApiX11, {}};
    window.x11 = parent_;
    ASSERT_TRUE(Gui()->setParent(p, &window));
    ASSERT_TRUE(Gui()->show(p));
  }
  // The host's timer firing a few times.
  void Idle(int n = 3) {
    XSync(D(), False);
    for (int i = 0; i < n; ++i)
      for (const auto& [id, period] : std::map<tId, uint32_t>(host_.timers)) {
        auto* timers = fx_->Extension<tPluginTimerSupport>(kExtTimerSupport);
        timers->onTimer(fx_->Plugin(), id);
      }
    XSync(D(), False);
  }
  // A drag on the gain knob from its top to its right.
  void DragGain() {
    const layout::tKnobLayout& gain = kKnobs[0];
    const ui::TPoint top = KnobPoint(gain, 0.25), right = KnobPoint(gain, 0.0);
    MoveTo(top.X, top.Y);
    Press();
    MoveTo(right.X, right.Y);
    Idle();
    Release();
    Idle();
  }

  qclap::tClapLibrary clapLibrary_;
  qclap::tClapHost host_;
  std::unique_ptr<qclap::tClapInstance> fx_;
  Window parent_ = 0;
};

TEST_F(ClapGuiTest, EmbedsAtItsFixedSizeAndClosesCleanly) {
  NewPlugin();
  const tPlugin* p = fx_->Plugin();
  EXPECT_TRUE(Gui()->isApiSupported(p, kWindowApiX11, false));
  EXPECT_FALSE(Gui()->isApiSupported(p, kWindowApiX11, true)) << "embedded only";
  EXPECT_FALSE(Gui()->isApiSupported(p, kWindowApiWin32, false));
  const char* api = nullptr;
  bool floating = true;
  EXPECT_TRUE(Gui()->getPreferredApi(p, &api, &floating));
  EXPECT_STREQ(api, kWindowApiX11);
  EXPECT_FALSE(floating);
  EXPECT_FALSE(Gui()->create(p, kWindowApiWin32, false));
  for (int cycle = 0; cycle < 4; ++cycle) {
    SCOPED_TRACE(cycle);
    Open();
    EXPECT_EQ(host_.timers.size(), 1u);
    EXPECT_EQ(host_.timers.begin()->second, 30u);
    Idle();
    const std::vector<Window> kids = Children(parent_);
    ASSERT_EQ(kids.size(), 1u);
    ExpectFixedSizeHints(kids[0]);
    EXPECT_FALSE(Gui()->canResize(p));
    tGuiResizeHints hints{true, true, true, 1, 1};
    EXPECT_TRUE(Gui()->getResizeHints(p, &hints));
    EXPECT_FALSE(hints.canResizeHorizontally || hints.canResizeVertically);
    uint32_t w = 100, h = 100;
    EXPECT_TRUE(Gui()->adjustSize(p, &w, &h));
    EXPECT_EQ(w, uint32_t(layout::kFormWidth));
    EXPECT_FALSE(Gui()->setSize(p, 800, 300));
    EXPECT_TRUE(Gui()->setSize(p, layout::kFormWidth, layout::kFormHeight));
    EXPECT_TRUE(DotAt(Shot(parent_, "clap_defaults"), DotCentre(kKnobs[1], 0.25f)));  // 100 Hz
    EXPECT_TRUE(Gui()->hide(p));
    XSync(D(), False);
    EXPECT_TRUE(Gui()->show(p));
    Idle();
    EXPECT_EQ(Children(parent_).size(), 1u);
    Gui()->destroy(p);
    XSync(D(), False);
    EXPECT_TRUE(Children(parent_).empty());
    EXPECT_TRUE(host_.timers.empty()) << "the timer goes with the editor";
  }
  // Destroying the plug-in with its editor open closes it too.
  Open();
  fx_.reset();
  XSync(D(), False);
  EXPECT_TRUE(Children(parent_).empty());
}

// A host value (set while processing, on the audio thread) moves its knob at the
// next timer; nothing goes back to the host.
TEST_F(ClapGuiTest, HostValuesMoveTheKnobs) {
  NewPlugin();
  Open();
  ASSERT_TRUE(fx_->Activate(44100, 64));
  ASSERT_TRUE(fx_->StartProcessing());
  std::vector<float> l(64), r(64);
  float* io[2] = {l.data(), r.data()};
  std::vector<qclap::tSentEvent> sent;
  std::thread([&] {
    host_.SetAudioThread(std::this_thread::get_id());
    fx_->Process(io, io, 64, {{0, kBassCutoff, 800.0}}, &sent);
  }).join();
  Idle();
  EXPECT_TRUE(DotAt(Shot(parent_, "clap_host_value"), DotCentre(kKnobs[1], 1.0f)));
  EXPECT_TRUE(sent.empty());
}

TEST_F(ClapGuiTest, EditsReachTheHostAsGestures) {
  NewPlugin();
  Open();
  Idle();
  // Not processing: the plug-in asks for a flush and hands the events over in it.
  DragGain();
  EXPECT_EQ(host_.flushRequests.load(), 1);
  std::vector<qclap::tSentEvent> sent;
  fx_->Flush({}, &sent);
  const double gainDb = fx_->Value(kGain);
  EXPECT_NE(gainDb, 0.0) << "the drag moved the knob off its default";
  const std::vector<qclap::tSentEvent> gesture = {{kEventParamGestureBegin, 0, kGain, 0.0},
                                                  {kEventParamValue, 0, kGain, gainDb},
                                                  {kEventParamGestureEnd, 0, kGain, 0.0}};
  EXPECT_EQ(sent, gesture);

  // Processing: the next block carries them, and the host is asked for one.
  ASSERT_TRUE(fx_->Activate(44100, 64));
  ASSERT_TRUE(fx_->StartProcessing());
  const layout::tButtonLayout& isolate = kButtons[1];
  MoveTo(isolate.Left + 12, isolate.Top + 20);
  Press();
  Release();
  Idle();
  EXPECT_GE(host_.processRequests.load(), 1);
  sent.clear();
  std::vector<float> l(64), r(64);
  float* io[2] = {l.data(), r.data()};
  fx_->Process(io, io, 64, {}, &sent);
  const std::vector<qclap::tSentEvent> click = {{kEventParamGestureBegin, 0, kIsolate, 0.0},
                                                {kEventParamValue, 0, kIsolate, 1.0},
                                                {kEventParamGestureEnd, 0, kIsolate, 0.0}};
  EXPECT_EQ(sent, click);
  EXPECT_EQ(fx_->Value(kIsolate), 1.0);
}

// A host without timer support: the editor still idles, through the main-thread
// callbacks the plug-in asks for while it is open, and stops asking when closed.
TEST_F(ClapGuiTest, WithoutHostTimersIdlesThroughMainThreadCallbacks) {
  host_.Offer(kExtTimerSupport, false);
  NewPlugin();
  Open();
  for (int i = 0; i < 200 && host_.callbackRequests < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GE(host_.callbackRequests.load(), 3);
  std::vector<float> l(64), r(64);
  ASSERT_TRUE(fx_->Activate(44100, 64));
  ASSERT_TRUE(fx_->StartProcessing());
  float* io[2] = {l.data(), r.data()};
  fx_->Process(io, io, 64, {{0, kBassCutoff, 800.0}});
  XSync(D(), False);
  fx_->Plugin()->onMainThread(fx_->Plugin());  // the host answering the requests
  XSync(D(), False);
  EXPECT_TRUE(DotAt(Shot(parent_, "clap_no_timer"), DotCentre(kKnobs[1], 1.0f)));
  Gui()->destroy(fx_->Plugin());
  const int asked = host_.callbackRequests;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(host_.callbackRequests.load(), asked);
}

}  // namespace
}  // namespace quellar::x11test
