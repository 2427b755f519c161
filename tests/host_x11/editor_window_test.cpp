// The editor's window in a real X server: size, placement, the first picture,
// close and reopen, destruction while open, bad windows, two editors at once.
#include <gtest/gtest.h>

#include "editor_x11_fixture.h"
#include "platform/ui/x11_display.h"

namespace quellar::x11test {
namespace {

using layout::kKnobs;

TEST_F(EditorX11Test, OpensAsOneChildAtTheOriginWithKnobDotsInPlace) {
  auto& e = NewInstance();
  // Distinct values, all knobs enabled so every dot sits on a green cap.
  const float values[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.1f, 0.9f, 0.33f, 0.66f, 0.2f, 0.8f, 0.45f, 0.05f};
  for (size_t i = 0; i < kKnobs.size(); ++i) e.fx->SetParameter(kKnobs[i].Parameter, values[i]);
  e.fx->SetParameter(kEnableLifter, 1.0f);

  vst2::ERect* rect = nullptr;
  ASSERT_EQ(e.fx->Dispatch(vst2::effEditGetRect, 0, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->right - rect->left, 783);
  EXPECT_EQ(rect->bottom - rect->top, 289);

  Window focusBefore = 0, focusAfter = 0;
  int revert = 0;
  XGetInputFocus(D(), &focusBefore, &revert);
  ASSERT_TRUE(Open(e));
  // Painted inside the open call: no idle has run yet.
  const ui::TBitmap shot = Shot(e.parent, "opened");
  const std::vector<Window> kids = Children(e.parent);
  ASSERT_EQ(kids.size(), 1u);
  XWindowAttributes wa{};
  ASSERT_TRUE(XGetWindowAttributes(D(), kids[0], &wa));
  EXPECT_EQ(wa.x, 0);
  EXPECT_EQ(wa.y, 0);
  EXPECT_EQ(wa.width, 783);
  EXPECT_EQ(wa.height, 289);
  EXPECT_EQ(wa.map_state, IsViewable);
  EXPECT_EQ(wa.all_event_masks & (KeyPressMask | KeyReleaseMask | FocusChangeMask), 0);
  ExpectFixedSizeHints(kids[0]);

  for (size_t i = 0; i < kKnobs.size(); ++i) {
    EXPECT_TRUE(DotAt(shot, DotCentre(kKnobs[i], values[i]))) << kKnobs[i].Name;
    // ...and not half a turn away.
    EXPECT_FALSE(DotAt(shot, DotCentre(kKnobs[i], values[i] < 0.5f ? values[i] + 0.5f : values[i] - 0.5f)))
        << kKnobs[i].Name;
  }
  // The green of the panels and the dark LCD window are where they belong.
  EXPECT_GT(ui::GreenOf(shot.Pixel(140, 100)), 120);
  EXPECT_LT(ui::GreenOf(shot.Pixel(228, 176)), 60);

  Click(e, 12, 12);  // on the brushed metal, away from the controls
  XGetInputFocus(D(), &focusAfter, &revert);
  EXPECT_EQ(focusAfter, focusBefore);
}

TEST_F(EditorX11Test, CloseParksTheWindowAndReopenShowsTheSameEditor) {
  auto& e = NewInstance();
  ASSERT_TRUE(Open(e));
  Settle(e);
  const ui::TBitmap first = Shot(e.parent, "before_close");
  const Window editorWindow = Children(e.parent).at(0);

  e.fx->Dispatch(vst2::effEditClose);
  EXPECT_TRUE(Children(e.parent).empty());
  // Like some hosts, destroy the parent right after close: the editor survives.
  XDestroyWindow(D(), e.parent);
  e.parent = qhost::CreateHostWindow(D(), kHostX, kHostY, 783, 289, "host again");
  Settle(e);  // idle while closed changes nothing

  ASSERT_TRUE(Open(e));
  ASSERT_EQ(Children(e.parent).size(), 1u);
  EXPECT_EQ(Children(e.parent)[0], editorWindow);  // the same window, re-parented
  const ui::TBitmap again = Shot(e.parent, "reopened");
  EXPECT_TRUE(first == again);

  // Closing twice and opening twice are harmless.
  e.fx->Dispatch(vst2::effEditClose);
  e.fx->Dispatch(vst2::effEditClose);
  ASSERT_TRUE(Open(e));
  ASSERT_TRUE(Open(e));
  EXPECT_EQ(Children(e.parent).size(), 1u);
}

TEST_F(EditorX11Test, DestroyingTheInstanceWithTheEditorOpenRemovesItsWindow) {
  auto& e = NewInstance();
  ASSERT_TRUE(Open(e));
  Settle(e);
  ASSERT_EQ(Children(e.parent).size(), 1u);
  e.fx.reset();  // effClose with the editor open
  XSync(D(), False);
  EXPECT_TRUE(Children(e.parent).empty());

  // An instance whose editor was never opened goes quietly too.
  auto& quiet = NewInstance();
  quiet.fx.reset();
}

TEST_F(EditorX11Test, BadWindowsAreRefusedWithoutHarm) {
  auto& e = NewInstance();
  e.fx->Dispatch(vst2::effEditIdle);  // idle before any open: nothing
  EXPECT_EQ(e.fx->Dispatch(vst2::effEditOpen, 0, 0, nullptr), 0);
  EXPECT_EQ(e.fx->Dispatch(vst2::effEditOpen, 0, 0, reinterpret_cast<void*>(0x7FFFFF0)), 0);
  // The host's own error handler is still in place after the refused open.
  EXPECT_EQ(XSetErrorHandler(CountingHandler), CountingHandler);
  e.fx->Dispatch(vst2::effEditIdle);
  e.fx->Dispatch(vst2::effEditClose);
  // A parent destroyed under an open editor: the editor lets its window go.
  ASSERT_TRUE(Open(e));
  XDestroyWindow(D(), e.parent);
  e.parent = 0;
  Settle(e);
  e.parent = qhost::CreateHostWindow(D(), kHostX, kHostY, 783, 289, "host");
  ASSERT_TRUE(Open(e));
  EXPECT_EQ(Children(e.parent).size(), 1u);
}

TEST_F(EditorX11Test, TwoEditorsWorkIndependently) {
  auto& a = NewInstance(kHostX, kHostY);
  auto& b = NewInstance(kHostX, kHostY + 320);
  a.fx->SetParameter(kGain, 0.2f);
  b.fx->SetParameter(kGain, 0.8f);
  ASSERT_TRUE(Open(a));
  ASSERT_TRUE(Open(b));
  Settle(a);
  Settle(b);
  // A click on the first one's Isolate button changes only the first instance.
  const layout::tButtonLayout& iso = layout::kButtons[1];
  Click(a, iso.Left + 12, iso.Top + 17);
  Settle(b);
  EXPECT_EQ(a.fx->GetParameter(kIsolate), 1.0f);
  EXPECT_EQ(b.fx->GetParameter(kIsolate), 0.0f);
  EXPECT_EQ(a.fx->GetParameter(kGain), 0.2f);
  EXPECT_EQ(b.fx->GetParameter(kGain), 0.8f);
  EXPECT_TRUE(DotAt(Shot(b.parent, "second"), DotCentre(layout::kKnobs[0], 0.8f)));
}

TEST_F(EditorX11Test, PixelsPerInchComeFromXftDpiElseTheScreenSize) {
  EXPECT_EQ(ui::XftDpiFromResources("Xft.antialias:\t1\nXft.dpi:\t120\n"), 120.0);
  EXPECT_EQ(ui::XftDpiFromResources("Xcursor.size:\t24\n"), 0.0);
  EXPECT_EQ(ui::XftDpiFromResources(nullptr), 0.0);
  // Xvfb sets no resources; its screen is sized for 100 pixels per inch.
  const int ppi = ui::XServerPixelsPerInch(D());
  EXPECT_NEAR(ppi, DisplayWidth(D(), 0) * 25.4 / DisplayWidthMM(D(), 0), 1.0);
}

}  // namespace
}  // namespace quellar::x11test
