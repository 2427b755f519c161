// The surface and the windowless elements: z-order painting of the dirty
// rectangle, direct drawing, mouse routing with capture, pictures, labels, lists.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/glyph_cache.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/string_list.h"
#include "platform/ui/surface.h"

namespace quellar::ui {
namespace {

// The fixture tests drive a small TSurface by hand: they invalidate or change a control, call
// PaintDirty, then read single framebuffer pixels or the rectangles the surface reports. TProbe
// stands in for a real control, turning paint calls into a count and mouse calls into strings, so
// routing can be compared as text. The image and label tests use the same paint-then-read pattern
// with real elements, while the string list test needs no surface and counts OnChange calls.
constexpr TColour kBack = 0x202020;

// Fills far beyond its own rectangle (the surface must clip it) and logs mouse events.
class TProbe : public TGraphicControl {
 public:
  explicit TProbe(TColour colour) : colour(colour) {}
  void Paint(TCanvas& canvas) override {
    ++paints;
    canvas.BrushColour = colour;
    canvas.FillRect(TRect{-500, -500, 500, 500});
  }
  // The logged coordinates are those the control receives, relative to its own top-left corner.
  void MouseDown(TMouseButton, TShiftState, int x, int y) override { log.push_back("down " + Xy(x, y)); }
  void MouseMove(TShiftState, int x, int y) override { log.push_back("move " + Xy(x, y)); }
  void MouseUp(TMouseButton, TShiftState, int x, int y) override { log.push_back("up " + Xy(x, y)); }
  static std::string Xy(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

  TColour colour;
  int paints = 0;
  std::vector<std::string> log;
};

struct SurfaceFixture : ::testing::Test {
  // The parenting order sets the z-order, so upper lies over lower. They cover x 5..24, y 5..14
  // and x 15..34, y 8..17, and so share x 15..24, y 8..14; the tests use (16, 9) as a point in
  // both.
  SurfaceFixture() : surface(60, 40) {
    surface.SetColour(kBack);
    lower.SetBounds(5, 5, 20, 10);
    upper.SetBounds(15, 8, 20, 10);
    lower.SetParent(&surface);
    upper.SetParent(&surface);
  }
  // Declared before the probes, so it is destroyed after them and they leave a surface that still
  // exists.
  TSurface surface;
  TProbe lower{0x0000AA};
  TProbe upper{0x00AA00};
};

TEST_F(SurfaceFixture, PaintsTheDirtyRectangleInZOrderClippedToEachControl) {
  EXPECT_EQ(surface.PaintDirty(), surface.ClientRect());
  // A reference to the live framebuffer, so later checks through fb see each new paint.
  const TBitmap& fb = surface.Framebuffer();
  EXPECT_EQ(fb.Pixel(6, 6), 0x0000AAu);
  EXPECT_EQ(fb.Pixel(16, 9), 0x00AA00u) << "later controls paint over earlier ones";
  EXPECT_EQ(fb.Pixel(4, 5), kBack) << "a control's painting is clipped to its rectangle";
  EXPECT_EQ(fb.Pixel(35, 8), kBack);
  // Taking the updated rectangle also resets it, which is why the second call gives an empty one.
  EXPECT_EQ(surface.TakeUpdatedRect(), surface.ClientRect());
  EXPECT_TRUE(surface.TakeUpdatedRect().IsEmpty());

  // Only the dirty part is repainted: poison pixels inside and outside it.
  surface.Framebuffer().SetPixel(6, 6, 1);
  surface.Framebuffer().SetPixel(20, 12, 1);
  surface.Invalidate(TRect{18, 10, 22, 14});
  // The inner parentheses keep the commas of the braced TRect from splitting the macro's argument.
  EXPECT_TRUE(surface.PaintDirty() == (TRect{18, 10, 22, 14}));
  EXPECT_EQ(fb.Pixel(6, 6), 1u);
  EXPECT_EQ(fb.Pixel(20, 12), 0x00AA00u);
  EXPECT_TRUE(surface.PaintDirty().IsEmpty()) << "nothing dirty, nothing painted";

  // Hiding must itself invalidate the old area, since nothing else here marks it dirty. (30, 12)
  // was upper's alone and falls back to the background; (16, 9) uncovers lower.
  upper.SetVisible(false);
  surface.PaintDirty();
  EXPECT_EQ(fb.Pixel(30, 12), kBack) << "hidden controls are not painted";
  EXPECT_EQ(fb.Pixel(16, 9), 0x0000AAu);
}

TEST_F(SurfaceFixture, DirectCanvasDrawsClippedWithoutDirtying) {
  // Empties both pending rectangles, so the checks below see only what the direct drawing adds.
  surface.PaintDirty();
  surface.TakeUpdatedRect();
  TCanvas c = surface.CanvasFor(lower);
  c.BrushColour = 0x777777;
  c.FillRect(TRect{-100, -100, 100, 100});
  EXPECT_EQ(surface.Framebuffer().Pixel(5, 5), 0x777777u);
  EXPECT_EQ(surface.Framebuffer().Pixel(4, 5), kBack);
  // Right edges are exclusive: lower spans 5 to 5 + 20, so x = 25 is the first column outside it.
  // Row 5 is above upper, which leaves plain background there.
  EXPECT_EQ(surface.Framebuffer().Pixel(25, 5), kBack);
  EXPECT_TRUE(surface.DirtyRect().IsEmpty());
  // Direct drawing leaves nothing to repaint, yet the changed area must still be reported as
  // updated.
  EXPECT_EQ(surface.TakeUpdatedRect(), lower.BoundsRect());
}

TEST_F(SurfaceFixture, RepaintPaintsAtOnceAndBoundsChangesInvalidateBothPlaces) {
  surface.PaintDirty();
  const int before = upper.paints;
  upper.Repaint();
  EXPECT_EQ(upper.paints, before + 1);
  EXPECT_TRUE(surface.DirtyRect().IsEmpty());
  upper.SetLeft(40);
  // The union of the old place (15..35) and the new one (40..60), so it also takes in the gap
  // between them.
  EXPECT_EQ(surface.DirtyRect(), (TRect{15, 8, 60, 18}));
}

TEST_F(SurfaceFixture, PressGoesToTopmostEnabledVisibleControlWhichCapturesTheMouse) {
  struct Case {
    bool upperVisible, upperEnabled, upperAccepts;
    TProbe* expected;
  };
  // Hiding, disabling or refusing the mouse each takes upper out of the hit test, and the point
  // falls through to lower.
  for (const Case& k : {Case{true, true, true, &upper}, Case{true, false, true, &lower},
                        Case{false, true, true, &lower}, Case{true, true, false, &lower}}) {
    upper.SetVisible(k.upperVisible);
    upper.SetEnabled(k.upperEnabled);
    upper.SetAcceptsMouse(k.upperAccepts);
    EXPECT_EQ(surface.ControlAt(16, 9), k.expected);
  }
  upper.SetVisible(true);
  upper.SetEnabled(true);
  upper.SetAcceptsMouse(true);
  EXPECT_EQ(surface.ControlAt(50, 30), nullptr);

  surface.MouseMove(0, 16, 9);  // hover: the control under the pointer
  surface.MouseDown(TMouseButton::Right, ssRight, 16, 9);
  surface.MouseMove(ssRight, 59, 39);  // outside: still the captured control
  surface.MouseMove(ssRight, -10, -3);
  surface.MouseUp(TMouseButton::Right, 0, 0, 0);
  surface.MouseMove(0, 6, 6);  // released: back to routing by position
  // Positions are relative to upper at (15, 8), even under capture: 59 - 15 = 44 and 39 - 8 = 31,
  // while -10 - 15 = -25 shows that they may go negative.
  EXPECT_EQ(upper.log, (std::vector<std::string>{"move 1,1", "down 1,1", "move 44,31", "move -25,-11", "up -15,-8"}));
  EXPECT_EQ(lower.log, (std::vector<std::string>{"move 1,1"}));
  // With no control hit there is nothing to capture, and both calls must cope with that.
  surface.MouseDown(TMouseButton::Left, ssLeft, 55, 35);  // on nothing
  surface.MouseUp(TMouseButton::Left, 0, 55, 35);
}

TEST(SurfaceLifetimeTest, EitherSideMayGoFirst) {
  auto surface = std::make_unique<TSurface>(20, 20);
  auto control = std::make_unique<TProbe>(0x1);
  control->SetBounds(0, 0, 10, 10);
  control->SetParent(surface.get());
  surface->MouseDown(TMouseButton::Left, ssLeft, 1, 1);
  control.reset();  // destroyed while it has the mouse
  EXPECT_TRUE(surface->Controls().empty());
  EXPECT_EQ(surface->CaptureControl(), nullptr);
  surface->MouseUp(TMouseButton::Left, 0, 1, 1);

  control = std::make_unique<TProbe>(0x1);
  control->SetParent(surface.get());
  surface.reset();
  EXPECT_EQ(control->Parent(), nullptr);
  // Without a parent there is no surface to mark or paint on; both calls just have to return.
  control->Invalidate();
  control->Repaint();
}

TEST(ImageTest, UnscaledClippedStretchedAndTransparent) {
  TSurface surface(20, 20);
  surface.SetColour(kBack);
  TImage image;
  image.SetParent(&surface);
  image.SetBounds(2, 2, 4, 3);
  TBitmap picture(8, 8, 0x0000AA);
  // This pixel's colour becomes the transparent one. It lies below the three rows shown unscaled,
  // so the pixel at (1, 0) in the same colour is what makes the effect visible.
  picture.SetPixel(0, 7, 0x00BB00);  // bottom-left
  picture.SetPixel(1, 0, 0x00BB00);
  image.SetPicture(picture);
  surface.PaintDirty();
  const TBitmap& fb = surface.Framebuffer();
  EXPECT_EQ(fb.Pixel(3, 2), 0x00BB00u);
  EXPECT_EQ(fb.Pixel(5, 4), 0x0000AAu);
  EXPECT_EQ(fb.Pixel(6, 2), kBack) << "unscaled pictures are clipped to the element";

  image.SetTransparent(true);
  surface.PaintDirty();
  EXPECT_EQ(fb.Pixel(3, 2), kBack) << "the bottom-left colour is left out";

  image.SetTransparent(false);
  image.SetStretch(true);
  // Twice the picture's 8 x 8 size, so source pixel (0, 7) lands on x 2..3, y 16..17.
  image.SetBounds(2, 2, 16, 16);
  surface.PaintDirty();
  EXPECT_EQ(fb.Pixel(2, 16), 0x00BB00u) << "bottom-left source pixel covers 2x2 pixels";
  EXPECT_EQ(fb.Pixel(3, 17), 0x00BB00u);
  EXPECT_EQ(fb.Pixel(4, 17), 0x0000AAu);
}

TEST(LabelTest, AutoSizeAlignmentAndTransparency) {
  TSurface surface(120, 30);
  surface.SetColour(kBack);
  TLabel label;
  label.SetParent(&surface);
  label.SetBounds(10, 5, 50, 13);
  label.SetCaption("Suppress");
  const int w = TextWidthOf(label.Font(), "Suppress");
  // Auto-sizing is on without being asked for: the caption replaces the width of 50 set above.
  EXPECT_EQ(label.Width(), w);
  EXPECT_EQ(label.Height(), 13);

  label.SetAlignment(TAlignment::taRightJustify);
  const int right = label.Left() + label.Width();
  label.SetCaption("+10db");
  EXPECT_EQ(label.Left() + label.Width(), right) << "right-aligned labels keep their right edge";

  // Fixed size, centred, transparent: ink is centred, the background shows.
  label.SetAutoSize(false);
  label.SetBounds(10, 5, 100, 13);
  label.SetAlignment(TAlignment::taCenter);
  label.SetTransparent(true);
  label.Font().SetColour(0x00E000);
  surface.PaintDirty();
  const TBitmap& fb = surface.Framebuffer();
  // The outermost columns holding ink. If no text were drawn, the start values would average 499
  // and fail the check.
  int first = 999, last = -1;
  for (int y = 5; y < 18; ++y)
    for (int x = 10; x < 110; ++x)
      if (fb.Pixel(x, y) != kBack) first = std::min(first, x), last = std::max(last, x);
  // The label spans x 10 to 110, so its middle is 60; the tolerance allows for rounding and uneven
  // glyph edges.
  EXPECT_NEAR((first + last) / 2.0, 60.0, 2.0);
  EXPECT_EQ(fb.Pixel(11, 6), kBack);

  label.SetTransparent(false);
  label.SetColour(0x404040);
  surface.PaintDirty();
  EXPECT_EQ(fb.Pixel(11, 6), 0x404040u);
}

TEST(StringListTest, ChangeNotices) {
  TStringList list{"a", "b"};
  int notices = 0;
  // Set after construction, so the two initial items send no counted notice.
  list.OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &list);
    ++notices;
  };
  list.Add("c");
  list.Put(0, "z");
  list.Put(9, "ignored");
  list.Delete(1);
  list.Delete(-1);
  list.Insert(99, "end");
  // Add, Put(0), Delete(1) and Insert count. Put(9) and Delete(-1) are out of range and change
  // nothing, while Insert(99) is clamped to the end.
  EXPECT_EQ(notices, 4);
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"z", "c", "end"}));
  // Reading past the end gives an empty string instead of failing.
  EXPECT_EQ(list[7], "");
  list.BeginUpdate();
  list.Clear();
  list.Add("x");
  list.EndUpdate();
  EXPECT_EQ(notices, 5) << "edits inside an update send one notice";
  list.Clear();
  list.Clear();
  EXPECT_EQ(notices, 6) << "clearing an empty list changes nothing";
}

}  // namespace
}  // namespace quellar::ui
