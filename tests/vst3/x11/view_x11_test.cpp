// The editor as a VST 3 view in a private X server: attached to a window of the
// test's own by its X11 id, idled by a timer of the host's run loop (asked of
// the frame), telling the host of mouse edits as begin, perform, end, and
// opened and closed in cycles.
#include <gtest/gtest.h>

#include "tests/host_x11/editor_x11_fixture.h"
#include "tests/vst3/vst3_host.h"

namespace quellar::x11test {
namespace {

using namespace vst3test;
using layout::kButtons;
using layout::kKnobs;

// The host's run loop: timers are kept and run when the test says.
class tRunLoop final : public tHostObject<IRunLoop> {
 public:
  // Accepted but not kept: this loop drives timers alone.
  tResult QUELLAR_VST3_CALL registerEventHandler(IEventHandler*, int) override { return kResultOk; }
  tResult QUELLAR_VST3_CALL unregisterEventHandler(IEventHandler*) override { return kResultOk; }
  // The period is recorded for the test to check but not obeyed; a Tick() runs each registered
  // timer once, however much time has passed.
  tResult QUELLAR_VST3_CALL registerTimer(ITimerHandler* h, uint64_t ms) override {
    timers.emplace_back(h, ms);
    return kResultOk;
  }
  tResult QUELLAR_VST3_CALL unregisterTimer(ITimerHandler* h) override {
    std::erase_if(timers, [h](const auto& t) { return t.first == h; });
    return kResultOk;
  }
  void Tick() {
    // Walks a copy, because a handler may register or unregister timers from within onTimer(),
    // which would invalidate iterators into the live list.
    for (auto [handler, ms] : std::vector(timers)) handler->onTimer();
  }
  std::vector<std::pair<ITimerHandler*, uint64_t>> timers;

 private:
  const tUid& Iid() const override { return kIidRunLoop; }
};

// Stands for the host's window frame. A view finds the run loop by querying the frame for it, so
// Other() passes the request on to the loop member.
class tFrame final : public tHostObject<IPlugFrame> {
 public:
  tResult QUELLAR_VST3_CALL resizeView(IPlugView*, tViewRect*) override { return kResultFalse; }
  tRunLoop loop;

 private:
  const tUid& Iid() const override { return kIidPlugFrame; }
  tResult Other(const char* iid, void** object) override { return loop.queryInterface(iid, object); }
};

class Vst3ViewTest : public EditorX11Test {
 protected:
  // A failed ASSERT only leaves SetUp(), and TearDown() still runs, so TearDown() must cope with
  // an empty fx_ and a parent_ of 0.
  void SetUp() override {
    EditorX11Test::SetUp();
    ASSERT_TRUE(vst3_.Handle()) << dlerror();
    fx_ = std::make_unique<tInstance>(vst3_);
    ASSERT_TRUE(*fx_);
    fx_->Start(44100.0, 512);
    parent_ = qhost::CreateHostWindow(D(), kHostX, kHostY, layout::kFormWidth, layout::kFormHeight, "vst3 host");
  }
  // The instance goes first, while the parent window and the display connection still exist; the
  // base class is torn down last because D() is needed until then.
  void TearDown() override {
    fx_.reset();
    if (parent_) XDestroyWindow(D(), parent_);
    EditorX11Test::TearDown();
  }
  // The frame is set before attaching so that the view can ask for its timer at once. The caller
  // owns the returned reference and must release() it.
  IPlugView* Attach() {
    IPlugView* view = fx_->controller->createView(kEditorViewType);
    if (!view) return nullptr;
    EXPECT_EQ(view->setFrame(&frame_), kResultOk);
    EXPECT_EQ(view->attached(reinterpret_cast<void*>(parent_), kPlatformX11), kResultOk);
    return view;
  }
  // The first XSync waits until the server has worked through what the test sent on D(), so the
  // ticks run after it. No real time needs to pass, as the ticks are called directly.
  void Idle(int n = 3) {
    XSync(D(), False);
    for (int i = 0; i < n; ++i) frame_.loop.Tick();
    XSync(D(), False);
  }

  // Declared before fx_ and so destroyed after it: the instance's code lives in this library,
  // which ~tLibrary() closes.
  tLibrary vst3_;
  std::unique_ptr<tInstance> fx_;
  Window parent_ = 0;
  tFrame frame_;
};

TEST_F(Vst3ViewTest, EmbedsInTheHostsWindowAndIdlesOnItsRunLoop) {
  IPlugView* view = fx_->controller->createView(kEditorViewType);
  ASSERT_NE(view, nullptr);
  // The first view is still held here; the same call succeeds further down, once that view has
  // been released.
  EXPECT_EQ(fx_->controller->createView(kEditorViewType), nullptr) << "one editor per instance";
  EXPECT_EQ(fx_->controller->createView("other"), nullptr);
  EXPECT_EQ(view->isPlatformTypeSupported(kPlatformX11), kResultTrue);
  EXPECT_EQ(view->isPlatformTypeSupported(kPlatformHwnd), kResultFalse);
  tViewRect size{};
  ASSERT_EQ(view->getSize(&size), kResultOk);
  EXPECT_EQ(size.right - size.left, layout::kFormWidth);
  EXPECT_EQ(size.bottom - size.top, layout::kFormHeight);
  EXPECT_EQ(view->canResize(), kResultFalse);
  // A refused platform must leave the view unattached, since the real attach below has to succeed
  // on the same view.
  EXPECT_EQ(view->attached(reinterpret_cast<void*>(parent_), "HWND"), kResultFalse);

  ASSERT_EQ(view->setFrame(&frame_), kResultOk);
  ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent_), kPlatformX11), kResultOk);
  ASSERT_EQ(frame_.loop.timers.size(), 1u) << "idle runs from the host's run loop";
  EXPECT_EQ(frame_.loop.timers[0].second, 30u);
  Idle();
  const std::vector<Window> children = Children(parent_);
  ASSERT_EQ(children.size(), 1u);
  ExpectFixedSizeHints(children[0]);
  EXPECT_TRUE(DotAt(Shot(parent_, "vst3_defaults"), DotCentre(kKnobs[1], 0.25f)));  // 100 Hz

  // A host value (here from the host's thread, as automation arrives) moves the knob at the next idle.
  EXPECT_EQ(fx_->controller->setParamNormalized(kBassCutoff, 1.0), kResultOk);
  Idle();
  EXPECT_TRUE(DotAt(Shot(parent_, "vst3_host_value"), DotCentre(kKnobs[1], 1.0f)));

  EXPECT_EQ(view->removed(), kResultOk);
  // A timer left behind would let the host's loop call into a view that has been taken down.
  EXPECT_TRUE(frame_.loop.timers.empty());
  XSync(D(), False);
  EXPECT_TRUE(Children(parent_).empty());
  // release() returns the references left, so 0 shows that the plug-in kept none of its own and
  // the view is gone.
  EXPECT_EQ(view->release(), 0u);
  IPlugView* again = fx_->controller->createView(kEditorViewType);
  ASSERT_NE(again, nullptr) << "a new view once the old one is gone";
  EXPECT_EQ(again->release(), 0u);
  // The value set above came from the host. Reported back as an edit, it could be taken by a host
  // for a user's gesture.
  EXPECT_TRUE(fx_->handler.calls.empty()) << "nothing is echoed to the host";
}

TEST_F(Vst3ViewTest, MouseEditsReachTheHostAsBeginPerformEnd) {
  IPlugView* view = Attach();
  ASSERT_NE(view, nullptr);
  Idle();
  const layout::tKnobLayout& gain = kKnobs[0];
  // The drag runs from the knob's point for 0.25 to its point for 0.0, a single move.
  const ui::TPoint top = KnobPoint(gain, 0.25), right = KnobPoint(gain, 0.0);
  MoveTo(top.X, top.Y);
  Press();
  MoveTo(right.X, right.Y);
  Idle();
  Release();
  Idle();
  // The number is the id the edit is reported under. One move gives exactly one perform, and the
  // release adds no second one.
  const std::vector<std::string> gesture{"begin 1", "perform 1", "end 1"};
  EXPECT_EQ(fx_->handler.calls, gesture);
  // Compared exactly: the host must be told the value as the controller reads it back, not one
  // from before rounding to storage.
  EXPECT_EQ(fx_->handler.values[kGain], fx_->controller->getParamNormalized(kGain)) << "the stored value";
  EXPECT_NE(fx_->controller->getParamNormalized(kGain), 0.5);

  fx_->handler.calls.clear();
  const layout::tButtonLayout& isolate = kButtons[1];
  MoveTo(isolate.Left + 12, isolate.Top + 20);
  // Press and release arrive with no idle between them, so a click that falls wholly between two
  // timer ticks must still give the full sequence.
  Press();
  Release();
  Idle();
  const std::vector<std::string> click{"begin 0", "perform 0", "end 0"};
  EXPECT_EQ(fx_->handler.calls, click);
  EXPECT_EQ(fx_->handler.values[kIsolate], 1.0);
  EXPECT_EQ(view->release(), 0u) << "released while attached: the view closes itself";
  XSync(D(), False);
  EXPECT_TRUE(Children(parent_).empty());
}

TEST_F(Vst3ViewTest, OpensAndClosesInCycles) {
  for (int cycle = 0; cycle < 25; ++cycle) {
    SCOPED_TRACE(cycle);
    IPlugView* view = Attach();
    ASSERT_NE(view, nullptr);
    Idle(1);
    EXPECT_EQ(Children(parent_).size(), 1u);
    // Odd cycles detach before releasing, even ones release while attached; both ways must leave
    // neither window nor timer behind.
    if (cycle % 2) {
      EXPECT_EQ(view->removed(), kResultOk);
    }
    EXPECT_EQ(view->release(), 0u);
    XSync(D(), False);
    EXPECT_TRUE(Children(parent_).empty());
    EXPECT_TRUE(frame_.loop.timers.empty());
  }
  // A frame given after attaching still brings the timer.
  IPlugView* view = fx_->controller->createView(kEditorViewType);
  ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent_), kPlatformX11), kResultOk);
  // Without a frame there is nobody to ask for the run loop, so attaching succeeds but registers
  // nothing until setFrame() is called.
  EXPECT_TRUE(frame_.loop.timers.empty());
  view->setFrame(&frame_);
  EXPECT_EQ(frame_.loop.timers.size(), 1u);
  view->release();
  EXPECT_TRUE(frame_.loop.timers.empty());
}

}  // namespace
}  // namespace quellar::x11test
