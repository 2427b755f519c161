// The editor bridge, headless: with a stand-in window and a stand-in plug-in, the
// size and open requests, the copy into the form, host changes from the UI thread
// and from others, and user changes written back one parameter at a time.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "formats/vst2/quellar_editor.h"
#include "platform/ui/surface.h"
#include "formats/vst2/audio_effect.h"

namespace quellar {
namespace {

constexpr uintptr_t kGoodParent = 0x400001;
constexpr uintptr_t kBadParent = 0xDEAD;

struct tWindowLog {
  int attaches = 0, detaches = 0, pumps = 0;
  uintptr_t parent = 0;
  ui::TSurface* surface = nullptr;
  std::function<void()> idleHandler;  // what a window with a timer would call
};

// Stands in for the native window; kBadParent is a window that does not exist.
class tFakeWindow final : public ui::INativeWindow {
 public:
  explicit tFakeWindow(tWindowLog& log) : log_(log) {}
  int PixelsPerInch() override { return 96; }
  bool Attach(uintptr_t parent, ui::TSurface& surface) override {
    ++log_.attaches;
    if (parent == kBadParent) return false;
    log_.parent = parent;
    log_.surface = &surface;
    surface.PaintDirty();
    return true;
  }
  void Detach() override {
    ++log_.detaches;
    log_.parent = 0;
  }
  void Pump() override {
    ++log_.pumps;
    if (log_.parent) log_.surface->PaintDirty();
  }
  bool Attached() const override { return log_.parent != 0; }
  uintptr_t NativeId() const override { return 1; }
  void SetIdleHandler(std::function<void()> handler) override { log_.idleHandler = std::move(handler); }

 private:
  tWindowLog& log_;
};

// The plug-in's stored values, with a count of writes from the editor.
struct tFakeParameters final : IQuellarParameters {
  tParameterValues ReadParameters() const override { return values; }
  float WriteParameter(int index, float value) override {
    values[index] = value;
    ++writes;
    return value;
  }
  tParameterValues values;
  int writes = 0;
};

// What the host heard: opcode, index and value of every callback.
struct tHostCall {
  int32_t opcode, index;
  float opt;
  bool operator==(const tHostCall&) const = default;
};
std::vector<tHostCall> gHostCalls;
intptr_t RecordingHost(vst2::AEffect*, int32_t opcode, int32_t index, intptr_t, void*, float opt) {
  gHostCalls.push_back({opcode, index, opt});
  return 0;
}

struct EditorBridgeTest : ::testing::Test {
  EditorBridgeTest() {
    gHostCalls.clear();
    editor = new TQuellarEditor(&effect, &params, [this] { return std::make_unique<tFakeWindow>(window); });
  }
  // A host change: the stored value first, then the notice (as setParameter does).
  void HostSets(int index, float v) {
    params.values[index] = v;
    editor->ParameterChanged(index);
  }

  tWindowLog window;
  tFakeParameters params;
  TAudioEffect effect{RecordingHost, 1, kParameterCount};
  TQuellarEditor* editor;  // owned by the effect
};

TEST_F(EditorBridgeTest, RegistersItselfAndSizesBeforeOpen) {
  EXPECT_EQ(effect.getEditor(), editor);
  vst2::ERect* rect = nullptr;
  ASSERT_TRUE(editor->getRect(&rect));
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->top, 0);
  EXPECT_EQ(rect->left, 0);
  EXPECT_EQ(rect->bottom, 289);
  EXPECT_EQ(rect->right, 783);
  TQuellarEditForm* form = editor->Form();
  ASSERT_NE(form, nullptr);  // created hidden
  EXPECT_EQ(window.attaches, 0);
  ASSERT_TRUE(editor->open(reinterpret_cast<void*>(kGoodParent)));
  EXPECT_EQ(editor->Form(), form);
  EXPECT_EQ(window.parent, kGoodParent);
  EXPECT_EQ(window.surface, form);
}

TEST_F(EditorBridgeTest, OpenRefusesNullAndBadWindows) {
  EXPECT_FALSE(editor->open(nullptr));
  EXPECT_EQ(editor->Form(), nullptr);  // nothing created
  EXPECT_FALSE(editor->open(reinterpret_cast<void*>(kBadParent)));
  editor->idle();
  editor->close();
  EXPECT_TRUE(editor->open(reinterpret_cast<void*>(kGoodParent)));
}

TEST_F(EditorBridgeTest, OpenCopiesEveryValueAndWritesNothingBack) {
  params.values[kIsolate] = 1.0f;
  params.values[kEnableLifter] = 1.0f;
  params.values[kGain] = 0.9f;
  params.values[kTrackLow] = 0.0f;
  params.values[kShortNode] = 0.8f;
  ASSERT_TRUE(editor->open(reinterpret_cast<void*>(kGoodParent)));
  const TQuellarEditForm& form = *editor->Form();
  for (int p = 0; p < kParameterCount; ++p) EXPECT_EQ(form.ParameterMirror()[p], params.values[p]) << p;
  EXPECT_EQ(editor->Form()->Knob(12).Value(), 0.8f);
  EXPECT_TRUE(editor->Form()->Knob(12).Enabled());
  EXPECT_EQ(editor->Form()->NodeCaption(0).Caption(), "+10dB");
  EXPECT_EQ(params.writes, 0);
  EXPECT_FALSE(editor->Updating());
}

TEST_F(EditorBridgeTest, CloseThenOpenShowsTheSameFormRefreshed) {
  ASSERT_TRUE(editor->open(reinterpret_cast<void*>(kGoodParent)));
  TQuellarEditForm* form = editor->Form();
  editor->close();
  EXPECT_EQ(window.detaches, 1);
  EXPECT_EQ(window.parent, 0u);
  params.values[kBassCutoff] = 0.75f;  // changed while closed, without a notice
  ASSERT_TRUE(editor->open(reinterpret_cast<void*>(kGoodParent + 1)));
  EXPECT_EQ(editor->Form(), form);
  EXPECT_EQ(form->Knob(1).Value(), 0.75f);
  EXPECT_EQ(params.writes, 0);
}

TEST_F(EditorBridgeTest, HostChangesReachTheFormWithoutEcho) {
  // Before the form exists nothing happens; the next open copies the value.
  HostSets(kGain, 0.1f);
  ASSERT_TRUE(editor->open(reinterpret_cast<void*>(kGoodParent)));
  TQuellarEditForm& form = *editor->Form();
  EXPECT_EQ(form.Knob(0).Value(), 0.1f);

  // On the UI thread (the one that opened the editor) the form follows at once.
  HostSets(kTrackRange, 1.0f);
  EXPECT_EQ(form.ParameterMirror()[kTrackRange], 1.0f);
  EXPECT_EQ(form.labLCDRange().Caption(), "F#3 to F#7 (185 to 2960 Hz)");
  params.values[kEnableCentre] = 0.0f;
  editor->ParameterChanged(kEnableCentre);
  EXPECT_FALSE(form.Knob(1).Enabled());

  // From another thread only a flag is set; the next idle shows the value.
  std::thread audio([&] { HostSets(kPhaseWindow, 0.95f); });
  audio.join();
  EXPECT_EQ(form.ParameterMirror()[kPhaseWindow], 0.6f);
  editor->idle();
  EXPECT_EQ(form.ParameterMirror()[kPhaseWindow], 0.95f);
  EXPECT_EQ(form.Knob(5).Value(), 0.95f);

  editor->ParameterChanged(-1);
  editor->ParameterChanged(kParameterCount);
  EXPECT_EQ(params.writes, 0);
}

// Hosts that send no idle calls: the window's timer runs the session's idle, which
// carries host changes from other threads to the form and repaints.
TEST_F(EditorBridgeTest, TheWindowsOwnIdleDoesWhatTheHostsDoes) {
  ASSERT_TRUE(editor->open(reinterpret_cast<void*>(kGoodParent)));
  ASSERT_TRUE(window.idleHandler);
  std::thread audio([&] { HostSets(kGain, 0.25f); });
  audio.join();
  const int pumps = window.pumps;
  window.idleHandler();
  EXPECT_EQ(editor->Form()->ParameterMirror()[kGain], 0.25f);
  EXPECT_EQ(window.pumps, pumps + 1);
  EXPECT_EQ(params.writes, 0);
}

TEST_F(EditorBridgeTest, HiddenFormFollowsHostChangesToo) {
  vst2::ERect* rect = nullptr;
  editor->getRect(&rect);
  HostSets(kNodeWidth, 0.66f);
  EXPECT_EQ(editor->Form()->Knob(9).Value(), 0.66f);
  EXPECT_EQ(params.writes, 0);
}

TEST_F(EditorBridgeTest, UserChangeWritesItsParameterOnlyAndTellsTheHost) {
  params.values[kIsolate] = 1.0f;
  ASSERT_TRUE(editor->open(reinterpret_cast<void*>(kGoodParent)));
  TQuellarEditForm& form = *editor->Form();
  params.values[kTrackNode] = 0.55f;  // the host's automation, not yet shown on the form
  gHostCalls.clear();
  // A click on Remove: at release Isolate alone goes to the plug-in, as one gesture.
  const auto& remove = form.rbModeRemove();
  form.MouseDown(ui::TMouseButton::Left, ui::ssLeft, remove.Left() + 4, remove.Top() + 4);
  EXPECT_EQ(params.writes, 0);
  EXPECT_TRUE(gHostCalls.empty());
  form.MouseUp(ui::TMouseButton::Left, 0, remove.Left() + 4, remove.Top() + 4);
  EXPECT_EQ(params.writes, 1);
  EXPECT_FALSE(params.values.On(kIsolate));
  EXPECT_EQ(params.values[kTrackNode], 0.55f);  // the host's value stays
  const std::vector<tHostCall> gesture = {{vst2::audioMasterBeginEdit, kIsolate, 0.0f},
                                          {vst2::audioMasterAutomate, kIsolate, 0.0f},
                                          {vst2::audioMasterEndEdit, kIsolate, 0.0f}};
  EXPECT_EQ(gHostCalls, gesture);
}

TEST_F(EditorBridgeTest, IdleWithoutAnOpenEditorDoesNothing) {
  editor->idle();
  EXPECT_EQ(editor->Form(), nullptr);
  EXPECT_EQ(window.pumps, 0);
  editor->close();
  EXPECT_EQ(window.detaches, 0);
}

}  // namespace
}  // namespace quellar
