// The editor under the mouse (XTest) and under host changes from another thread,
// checked through the instance's parameters and pictures of the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "editor_x11_fixture.h"

namespace quellar::x11test {
namespace {

using layout::kButtons;
using layout::kKnobs;

// The value a pointer at `turns` around a knob gives (no quantising).
float ValueAt(double turns) {
  const double w = layout::kKnobWedge, lo = w / 2 - 0.25, hi = 0.75 - w / 2;
  return static_cast<float>((std::clamp(turns, lo, hi) - hi) / (lo - hi));
}

TEST_F(EditorX11Test, KnobDragFollowsThePointerAndWritesAtRelease) {
  auto& e = NewInstance();
  ASSERT_TRUE(Open(e));
  Settle(e);
  const layout::tKnobLayout& gain = kKnobs[0];
  const ui::TPoint top = KnobPoint(gain, 0.25), right = KnobPoint(gain, 0.0);
  MoveTo(top.X, top.Y);
  Press();
  MoveTo(right.X, right.Y);
  Settle(e);
  EXPECT_EQ(e.fx->GetParameter(kGain), 0.5f);  // nothing reaches the instance while dragging
  EXPECT_TRUE(DotAt(Shot(e.parent, "dragging"), DotCentre(gain, ValueAt(0.0))));

  // Outside the editor's window the drag goes on (straight right of the centre,
  // then above and left of the window).
  MoveTo(right.X + 900, right.Y);
  Settle(e);
  EXPECT_EQ(e.fx->GetParameter(kGain), 0.5f);
  const ui::TPoint centre{gain.Left + 47, gain.Top + 42};
  MoveTo(-35, -25);
  Settle(e);
  Release();
  Settle(e);
  const double turns = std::atan2(centre.Y + 25.0, -35.0 - centre.X) / (2 * 3.14159265358979);
  EXPECT_NEAR(e.fx->GetParameter(kGain), ValueAt(turns), 1e-3);
}

// What the plug-in told the host of user edits, with the thread it called from.
struct tEditCall {
  int32_t opcode, index;
  float value;
  std::thread::id thread;
};
std::mutex gEditMutex;
std::vector<tEditCall> gEditCalls;
intptr_t RecordingHost(vst2::AEffect*, int32_t opcode, int32_t index, intptr_t, void*, float opt) {
  if (opcode == vst2::audioMasterVersion) return vst2::kVstVersion;
  if (opcode == vst2::audioMasterAutomate || opcode == vst2::audioMasterBeginEdit ||
      opcode == vst2::audioMasterEndEdit) {
    std::lock_guard<std::mutex> lock(gEditMutex);
    gEditCalls.push_back({opcode, index, opt, std::this_thread::get_id()});
  }
  return 0;
}

// A drag is one gesture for the host: begin, the released value, end, all on the
// UI thread. A value the host automates on another parameter from its audio thread
// during the drag is not overwritten by the release.
TEST_F(EditorX11Test, DragIsOneGestureForTheHostAndKeepsOtherAutomation) {
  gEditCalls.clear();
  auto& e = NewInstance(kHostX, kHostY, RecordingHost);
  ASSERT_TRUE(Open(e));
  Settle(e);
  std::atomic<bool> stop{false};
  std::thread audio([&] {  // the host's audio thread: blocks and automation of Track Node
    std::vector<float> l(64, 0.1f), r(64, -0.1f);
    float* io[2] = {l.data(), r.data()};
    for (int n = 0; !stop.load(); ++n) {
      e.fx->ProcessReplacing(io, io, 64);
      e.fx->SetParameter(kTrackNode, n % 2 ? 0.8f : 0.9f);
    }
    e.fx->SetParameter(kTrackNode, 0.9f);
  });
  const layout::tKnobLayout& width = kKnobs[3];
  const ui::TPoint top = KnobPoint(width, 0.25), right = KnobPoint(width, 0.0);
  MoveTo(top.X, top.Y);
  Press();
  MoveTo(right.X, right.Y);
  Settle(e);
  Release();
  Settle(e);
  stop = true;
  audio.join();
  const float released = e.fx->GetParameter(kCentreWidth);
  EXPECT_NEAR(released, ValueAt(0.0), 1e-3);
  EXPECT_EQ(e.fx->GetParameter(kTrackNode), 0.9f);
  {
    std::lock_guard<std::mutex> lock(gEditMutex);
    ASSERT_EQ(gEditCalls.size(), 3u);
    const int32_t order[] = {vst2::audioMasterBeginEdit, vst2::audioMasterAutomate, vst2::audioMasterEndEdit};
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(gEditCalls[i].opcode, order[i]) << i;
      EXPECT_EQ(gEditCalls[i].index, kCentreWidth) << i;
      EXPECT_EQ(gEditCalls[i].thread, std::this_thread::get_id()) << i;  // the thread of the editor calls
    }
    EXPECT_EQ(gEditCalls[1].value, released);
    gEditCalls.clear();
  }

  // A click on an LED button is a gesture of its own.
  const layout::tButtonLayout& lifter = kButtons[3];
  Click(e, lifter.Left + layout::kButtonWidth / 2, lifter.Top + layout::kButtonHeight / 2);
  std::lock_guard<std::mutex> lock(gEditMutex);
  ASSERT_EQ(gEditCalls.size(), 3u);
  EXPECT_EQ(gEditCalls[0].opcode, vst2::audioMasterBeginEdit);
  EXPECT_EQ(gEditCalls[1].index, kEnableLifter);
  EXPECT_EQ(gEditCalls[1].value, 1.0f);
  EXPECT_EQ(gEditCalls[2].opcode, vst2::audioMasterEndEdit);
}

TEST_F(EditorX11Test, ClosingDuringADragEndsItAsARelease) {
  auto& e = NewInstance();
  ASSERT_TRUE(Open(e));
  Settle(e);
  const layout::tKnobLayout& width = kKnobs[3];
  const ui::TPoint top = KnobPoint(width, 0.25), right = KnobPoint(width, 0.0);
  MoveTo(top.X, top.Y);
  Press();
  MoveTo(right.X, right.Y);
  Settle(e);
  e.fx->Dispatch(vst2::effEditClose);
  EXPECT_NEAR(e.fx->GetParameter(kCentreWidth), ValueAt(0.0), 1e-3);
  Release();
  ASSERT_TRUE(Open(e));
  Settle(e);
  // The next click is an ordinary one, not part of the old drag.
  const layout::tButtonLayout& isolate = kButtons[1];
  Click(e, isolate.Left + 12, isolate.Top + 20);
  EXPECT_EQ(e.fx->GetParameter(kIsolate), 1.0f);
  EXPECT_NEAR(e.fx->GetParameter(kCentreWidth), ValueAt(0.0), 1e-3);
}

TEST_F(EditorX11Test, ButtonsSwitchModeAndEngage) {
  auto& e = NewInstance();
  ASSERT_TRUE(Open(e));
  Settle(e);
  const layout::tButtonLayout &remove = kButtons[0], &isolate = kButtons[1], &centre = kButtons[2];
  Click(e, isolate.Left + 12, isolate.Top + 20);
  EXPECT_EQ(e.fx->GetParameter(kIsolate), 1.0f);
  Click(e, isolate.Left + 12, isolate.Top + 20);  // the lit button again: no change
  EXPECT_EQ(e.fx->GetParameter(kIsolate), 1.0f);
  Shot(e.parent, "isolate");
  Click(e, remove.Left + 12, remove.Top + 20);
  EXPECT_EQ(e.fx->GetParameter(kIsolate), 0.0f);

  Click(e, centre.Left + 12, centre.Top + 20);
  EXPECT_EQ(e.fx->GetParameter(kEnableCentre), 0.0f);
  // The six FFT knobs are greyed and ignore the mouse.
  const layout::tKnobLayout& bass = kKnobs[1];
  const float before = e.fx->GetParameter(kBassCutoff);
  const ui::TPoint p = KnobPoint(bass, 0.0);
  Click(e, p.X, p.Y);
  EXPECT_EQ(e.fx->GetParameter(kBassCutoff), before);
  const ui::TBitmap shot = Shot(e.parent, "centre_off");
  const ui::TColour cap = shot.Pixel(bass.Left + 47 + 6, bass.Top + 42 + 6);
  EXPECT_GT(ui::RedOf(cap), 150);  // the pale disabled cap, not green
}

TEST_F(EditorX11Test, HostChangesFromAnotherThreadMoveTheControlsWithoutEcho) {
  auto& e = NewInstance();
  ASSERT_TRUE(Open(e));
  Settle(e);
  const ui::TBitmap before = Shot(e.parent, "host_before");
  std::thread host([&] {
    e.fx->SetParameter(kEnableLifter, 1.0f);
    e.fx->SetParameter(kTrackLow, 0.0f);
    e.fx->SetParameter(kTrackRange, 1.0f);
    e.fx->SetParameter(kIsolate, 1.0f);
  });
  host.join();
  Settle(e, 1);
  const ui::TBitmap after = Shot(e.parent, "host_after");
  EXPECT_TRUE(DotAt(after, DotCentre(kKnobs[7], 0.0f)));
  EXPECT_TRUE(DotAt(after, DotCentre(kKnobs[8], 1.0f)));
  // The range display's text changed.
  bool lcdChanged = false;
  for (int y = layout::kLCDRange.Top; y < layout::kLCDRange.Top + layout::kLCDRange.Height; ++y)
    for (int x = layout::kLCDRange.Left; x < layout::kLCDRange.Left + layout::kLCDRange.Width; ++x)
      lcdChanged |= before.Pixel(x, y) != after.Pixel(x, y);
  EXPECT_TRUE(lcdChanged);
  EXPECT_EQ(e.fx->GetParameter(kTrackLow), 0.0f);
  EXPECT_EQ(e.fx->GetParameter(kTrackRange), 1.0f);
  EXPECT_EQ(e.fx->GetParameter(kGain), 0.5f);
  EXPECT_EQ(e.fx->GetParameter(kIsolate), 1.0f);
}

}  // namespace
}  // namespace quellar::x11test
