// The rubber knob: face pixels, dot placement, shimmer, mouse and notices,
// face caching and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "editor/controls/rubber_knob.h"
#include "platform/ui/glyph_cache.h"
#include "platform/ui/surface.h"
#include "support/test_pictures.h"

namespace quellar {
namespace {

using ui::TColour;
using ui::TPoint;

constexpr TColour kBack = ui::FromRGBHex(0x4060A0);
constexpr TColour kColour = ui::FromRGBHex(0xFBFBFB);
constexpr TColour kShadow = ui::FromRGBHex(0x505050);
constexpr TColour kHilight = ui::FromRGBHex(0xF8F0F8);
// Equals the blend from kShadow to kColour at 0.3: 80 + 51 = 131 = 0x83.
constexpr TColour kBlend = ui::FromRGBHex(0x838383);
constexpr TColour kTrans = ui::clWhite;
constexpr int kLeft = 10, kTop = 20;  // the knob's place; its centre is (47, 42) inside

struct ScaleLabelCall {
  TPoint p;
  std::string text;
  double across, up;
  int nudge;
};

// Counts face builds and records the arguments of the caption calls, then hands on to the base
// class so that the real drawing still happens.
class TTestKnob : public TRubberKnob {
 public:
  int builds = 0;
  std::vector<ScaleLabelCall> labels;
  void BuildFace() override {
    ++builds;
    // Cleared per build, so labels describes the latest face only and a test can index it from 0.
    labels.clear();
    TRubberKnob::BuildFace();
  }
  void DrawScaleLabel(ui::TCanvas& face, TPoint p, const std::string& text, double across, double up,
                      int nudge) override {
    labels.push_back({p, text, across, up, nudge});
    TRubberKnob::DrawScaleLabel(face, p, text, across, up, nudge);
  }
  using TRubberKnob::DrawScaleLabel;
};

// Takes the presses that pass through a disabled knob.
class TCatcher : public ui::TGraphicControl {
 public:
  int presses = 0;
  void MouseDown(ui::TMouseButton, ui::TShiftState, int, int) override { ++presses; }
};

// Sets up a 94 x 84 knob with nine ticks and no captions, and paints it once. Tests therefore
// start with a valid face, one build counted and both notice counters at 0.
struct KnobFixture : ::testing::Test {
  KnobFixture() : surface(200, 150) {
    surface.SetColour(kBack);
    catcher.SetBounds(0, 0, 200, 150);
    // Given its parent before the knob, the catcher lies below it and sees only the presses that
    // the knob lets through.
    catcher.SetParent(&surface);
    body.SetPicture(test::KnobBody(false));
    bodyDisabled.SetPicture(test::KnobBody(true));
    dot.SetBounds(0, 0, 6, 6);
    dot.SetPicture(test::Dot());
    for (int i = 0; i < 4; ++i) {
      shimmer[i].SetPicture(test::Shimmer(i));
      shimmer[i].SetTransparent(true);
    }
    knob.SetParent(&surface);
    knob.SetBounds(kLeft, kTop, 94, 84);
    knob.Labels().Clear();
    knob.SetDiameter(42);
    knob.SetTicks(9);
    knob.SetTextRadius(33);
    knob.SetTickRadius(24);
    knob.SetDotRadius(9);
    knob.SetColour(kColour);
    knob.SetHilight(kHilight);
    knob.SetShadow(kShadow);
    knob.SetMainImage(&body);
    knob.SetDisabledImage(&bodyDisabled);
    knob.SetDotImage(&dot);
    for (int i = 0; i < 4; ++i) knob.SetShimmer(i + 1, &shimmer[i]);
    knob.OnChange = [this](ui::TObject* s) {
      EXPECT_EQ(s, &knob);
      ++changes;
    };
    knob.OnChanging = [this](ui::TObject*) { ++changings; };
    surface.PaintDirty();
  }
  // Turns knob coordinates into framebuffer ones using the fixed kLeft and kTop, so it no longer
  // fits once a test has moved the knob.
  TColour Screen(int x, int y) const { return surface.Framebuffer().Pixel(kLeft + x, kTop + y); }
  TPoint DotCentre() const {
    // The dot element is placed in surface coordinates, beside the knob and not inside it. Taking
    // off the knob's origin and adding 3, half the dot's width, gives its centre within the knob.
    const auto& d = knob.DotElement();
    return TPoint{d.Left() - kLeft + 3, d.Top() - kTop + 3};
  }
  // Goes through the surface rather than calling the knob, so the choice of the control under the
  // mouse is tested as well.
  void Press(int x, int y) { surface.MouseDown(ui::TMouseButton::Left, ui::ssLeft, kLeft + x, kTop + y); }
  void Move(int x, int y) { surface.MouseMove(ui::ssLeft, kLeft + x, kTop + y); }
  void Release(int x, int y) { surface.MouseUp(ui::TMouseButton::Left, 0, kLeft + x, kTop + y); }

  // Members are destroyed in reverse order, so the knob goes before the images and the surface it
  // was given pointers to.
  ui::TSurface surface;
  TCatcher catcher;
  ui::TImage body, bodyDisabled, dot, shimmer[4];
  TTestKnob knob;
  int changes = 0, changings = 0;
};

TEST_F(KnobFixture, TickDotsHaveTheirPatternsAndShadows) {
  const ui::TBitmap& face = knob.Face();
  EXPECT_EQ(knob.Centre(), (TPoint{47, 42}));
  struct Px {
    int x, y;
    TColour c;
  };
  // With DoShadow alone a tick's 2x2 dot has its top-left at p - (1, 1) and the
  // shadow block peeks out at the lower right.
  const Px expected[] = {
      // last tick (57, 64), 296 degrees: top row blend, bottom row colour
      {56, 63, kBlend},
      {57, 63, kBlend},
      {56, 64, kColour},
      {57, 64, kColour},
      {58, 64, kShadow},
      {57, 65, kShadow},
      {58, 65, kShadow},
      // (69, 52), 334 degrees: left column blend
      {68, 51, kBlend},
      {69, 51, kColour},
      {68, 52, kBlend},
      {69, 52, kColour},
      // first tick (37, 64), 244 degrees, and the top tick (47, 18): all colour
      {36, 63, kColour},
      {37, 63, kColour},
      {36, 64, kColour},
      {37, 64, kColour},
      {46, 17, kColour},
      {47, 18, kColour},
      {48, 19, kShadow},
      {45, 16, kTrans},
  };
  for (const Px& px : expected) {
    EXPECT_EQ(face.Pixel(px.x, px.y), px.c) << px.x << "," << px.y;
    // A pixel in the transparent colour has to show the surface's background on screen, while the
    // others appear unchanged.
    EXPECT_EQ(Screen(px.x, px.y), px.c == kTrans ? kBack : px.c) << "on screen " << px.x << "," << px.y;
  }
  EXPECT_EQ(Screen(2, 2), kBack) << "the face's TransColour lets the background show";
  // The 45 x 45 body starts at (47 - 21, 42 - 21) = (26, 21). Its pixel (22, 2) is 20 from the
  // body's centre, which lies in the ring between 17 and 21.5.
  EXPECT_EQ(face.Pixel(26 + 22, 21 + 2), test::kRing) << "body placed Diameter div 2 left of and above the centre";
}

TEST_F(KnobFixture, HilightAndShadowCopiesFollowTheirSwitches) {
  struct Case {
    bool hilight, shadow;
    std::vector<std::pair<TPoint, TColour>> pixels;  // around the top tick at (47, 18)
  };
  // In these three cases the main 2x2 dot starts at the tick point itself, covering (47, 18) to
  // (48, 19), with the highlight one pixel up and left and the shadow one down and right. Only
  // shadow without highlight moves the main dot back by one.
  const Case cases[] = {
      {true, false, {{{47, 18}, kColour}, {{48, 19}, kColour}, {{46, 17}, kHilight}, {{49, 20}, kTrans}}},
      {true, true, {{{47, 18}, kColour}, {{46, 17}, kHilight}, {{49, 20}, kShadow}, {{48, 20}, kShadow}}},
      {false, false, {{{47, 18}, kColour}, {{48, 19}, kColour}, {{46, 17}, kTrans}, {{49, 20}, kTrans}}},
  };
  for (const Case& k : cases) {
    knob.SetDoHilight(k.hilight);
    knob.SetDoShadow(k.shadow);
    surface.PaintDirty();
    for (auto [p, c] : k.pixels)
      EXPECT_EQ(knob.Face().Pixel(p.X, p.Y), c) << k.hilight << k.shadow << " " << p.X << "," << p.Y;
  }
}

TEST_F(KnobFixture, ShowTicksMaskTurnsTicksIntoSinglePixels) {
  // A space in the mask reduces its tick to one pixel and another character keeps the full dot.
  // The pixel up and left of the tick point tells them apart, since only a full dot covers it.
  knob.SetShowTicks(" x ");
  surface.PaintDirty();
  const ui::TBitmap& face = knob.Face();
  EXPECT_EQ(face.Pixel(37, 64), kColour);
  EXPECT_EQ(face.Pixel(36, 63), kTrans) << "tick 0 is a single pixel";
  EXPECT_EQ(face.Pixel(24, 51), kColour) << "tick 1 is a full dot";
  EXPECT_EQ(face.Pixel(23, 36), kTrans) << "tick 2 is a single pixel";
  EXPECT_EQ(face.Pixel(56, 63), kBlend) << "ticks beyond the mask are shown";
}

TEST_F(KnobFixture, DotElementSitsHalfItsWidthLeftOfAndAboveTheDotCentre) {
  const std::pair<float, TPoint> cases[] = {{0.0f, {43, 50}}, {0.5f, {47, 33}}, {1.0f, {51, 50}}};
  for (auto [value, centre] : cases) {
    knob.SetValue(value);
    EXPECT_EQ(DotCentre(), centre) << value;
    EXPECT_EQ(knob.DotElement().Width(), 6);
    EXPECT_TRUE(knob.DotElement().Visible());
  }
  surface.PaintDirty();
  const auto& d = knob.DotElement();
  EXPECT_EQ(surface.Framebuffer().Pixel(d.Left() + 3, d.Top() + 3), test::kDotInk);
  EXPECT_NE(surface.Framebuffer().Pixel(d.Left(), d.Top()), test::kDotSurround) << "the dot's surround is not drawn";
  // The dot element paints directly above the knob and lets the mouse through.
  const auto& order = surface.Controls();
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[1], &knob);
  EXPECT_EQ(order[2], &knob.DotElement());
  EXPECT_FALSE(knob.DotElement().Enabled());

  // Taking the picture away hides the element, and the value change after it must not bring it
  // back.
  knob.SetDotImage(nullptr);
  EXPECT_FALSE(knob.DotElement().Visible());
  knob.SetValue(0.5f);
  EXPECT_FALSE(knob.DotElement().Visible());
}

TEST_F(KnobFixture, ValueChangeMovesTheDotAndDrawsOneShimmerWithoutRebuilding) {
  ASSERT_EQ(knob.builds, 1);
  ASSERT_EQ(knob.ShimmerCount(), 4);
  // The 28 x 28 shimmer is centred on the knob: (47 - 14, 42 - 14) = (33, 28).
  EXPECT_EQ(knob.ShimmerPosition(), (TPoint{33, 28}));
  surface.TakeUpdatedRect();

  const int index = knob.ShimmerIndex();
  knob.SetValue(0.5f);  // the dot moves on both axes: the shimmer steps on
  const int next = (index + 1) % 4;
  EXPECT_EQ(knob.ShimmerIndex(), next);
  // Repeats the sum in test::Shimmer: picture number next has its glint a quarter turn further on
  // per step, 7 pixels from its centre at (14, 14). Adding the shimmer's position (33, 28) gives
  // knob coordinates.
  const double angle = next * 1.5707963;
  const int gx = 33 + static_cast<int>(std::lround(14 + 7 * std::cos(angle)));
  const int gy = 28 + static_cast<int>(std::lround(14 - 7 * std::sin(angle)));
  EXPECT_EQ(Screen(gx, gy), test::kGlint) << "drawn straight onto the canvas";
  // The 6 x 6 dot goes from centre (43, 50) to (47, 33), so both places fit in a box of 10 x 23 =
  // 230 pixels. The limit of 288 is far below the 7896 of the whole knob, which a full repaint
  // would mark.
  const ui::TRect dirty = surface.DirtyRect();
  EXPECT_LE(dirty.Width() * dirty.Height(), 12 * 24) << "only the dot's old and new places are dirty";
  EXPECT_TRUE(surface.TakeUpdatedRect().Intersects(knob.BoundsRect()));

  knob.SetValue(0.0f);
  const int afterDown = knob.ShimmerIndex();
  knob.SetValue(1.0f);  // (43, 50) -> (51, 50): same row, no step
  EXPECT_EQ(knob.ShimmerIndex(), afterDown);
  surface.PaintDirty();
  EXPECT_EQ(knob.builds, 1);
  // The full repaint draws the current shimmer over the one drawn directly earlier. If the index
  // has moved on from next, its glint is elsewhere and this spot shows plain cap.
  EXPECT_EQ(Screen(gx, gy), afterDown == next ? test::kGlint : test::kShimmerCap);
}

TEST_F(KnobFixture, FaceIsRebuiltOnlyWhenStale) {
  // Runs one change, paints, and returns how many builds that caused. The paint belongs inside,
  // because a stale face is normally rebuilt only when it is next painted.
  auto rebuiltBy = [&](auto&& change) {
    const int before = knob.builds;
    change();
    surface.PaintDirty();
    return knob.builds - before;
  };
  EXPECT_EQ(rebuiltBy([&] { knob.SetValue(0.3f); }), 0);
  EXPECT_EQ(rebuiltBy([&] { knob.SetQuantise(true); }), 0);
  EXPECT_EQ(rebuiltBy([&] { knob.SetBotLabNudge(0.2f); }), 0);
  EXPECT_EQ(rebuiltBy([&] { knob.SetDisabledImage(&bodyDisabled); }), 0) << "only matters while disabled";
  EXPECT_EQ(rebuiltBy([&] { knob.SetLeft(12); }), 0) << "a move keeps the face";
  // The colour is the one already set, yet one rebuild is expected: the setter marks the face
  // stale without comparing.
  EXPECT_EQ(rebuiltBy([&] { knob.SetColour(kColour); }), 1);
  EXPECT_EQ(rebuiltBy([&] { knob.Labels().Add("x"); }), 1);
  EXPECT_EQ(rebuiltBy([&] { knob.Font().SetHeight(-12); }), 1);
  EXPECT_EQ(rebuiltBy([&] { knob.SetWidth(90); }), 1);
  // A shimmer change empties the list at once, and the next face build gathers it again from the
  // three pictures that remain. Between the two the count is 0.
  EXPECT_EQ(rebuiltBy([&] {
              knob.SetShimmer(2, nullptr);
              EXPECT_EQ(knob.ShimmerCount(), 0);
            }),
            1);
  EXPECT_EQ(knob.ShimmerCount(), 3);
  const int before = knob.builds;
  knob.SetEnabled(false);
  EXPECT_EQ(knob.builds, before + 1) << "an enabled change repaints at once";
  // The same call caused no rebuild while the knob was enabled; now the disabled picture is part
  // of the face.
  EXPECT_EQ(rebuiltBy([&] { knob.SetDisabledImage(&bodyDisabled); }), 1);
}

TEST_F(KnobFixture, DisabledKnobShowsItsDisabledBodyNoShimmerAndIgnoresTheMouse) {
  EXPECT_NE(Screen(47, 42), test::kCapDisabled);
  knob.SetEnabled(false);
  EXPECT_EQ(Screen(47, 42), test::kCapDisabled) << "no shimmer over the cap";
  EXPECT_EQ(Screen(40, 40), test::kCapDisabled);
  knob.SetValue(0.5f);
  EXPECT_EQ(Screen(47, 42), test::kCapDisabled) << "no shimmer step while disabled";
  Press(47, 10);
  Release(47, 10);
  EXPECT_EQ(catcher.presses, 1) << "the press passes through to the control below";
  EXPECT_EQ(knob.Value(), 0.5f);
  EXPECT_EQ(changes, 0);
  // Calls the knob directly, past the surface that would have skipped it, to show that its own
  // handler refuses to start a drag while disabled.
  knob.MouseDown(ui::TMouseButton::Left, 0, 47, 70);
  EXPECT_FALSE(knob.Dragging());
}

TEST_F(KnobFixture, MouseFollowsTheAngleAndNotifies) {
  // The centre has no angle, so the value stays as it was and no OnChanging is sent.
  Press(47, 42);  // the centre: nothing changes
  EXPECT_EQ(knob.Value(), 0.0f);
  Release(47, 42);
  EXPECT_EQ(changes, 1) << "a release always sends OnChange";
  EXPECT_EQ(changings, 0);

  Press(47, 10);
  EXPECT_FLOAT_EQ(knob.Value(), 0.5f);
  EXPECT_EQ(changings, 1);
  Move(47, 2);  // same angle
  EXPECT_EQ(changings, 1);
  // Surface x is 10 + 190 = 200, just beyond the 200 pixel wide surface, so the pressed knob must
  // keep receiving moves wherever the mouse goes.
  Move(190, 42);  // far outside the knob: still dragging
  EXPECT_GT(knob.Value(), 0.5f);
  EXPECT_EQ(changings, 2);
  Move(47, 10);  // back where it started
  EXPECT_FLOAT_EQ(knob.Value(), 0.5f);
  EXPECT_EQ(changings, 3);
  Release(-50, -50);
  EXPECT_EQ(changes, 2);
  EXPECT_FALSE(knob.Dragging());
  Move(90, 42);
  EXPECT_FLOAT_EQ(knob.Value(), 0.5f) << "no drag without a press";

  // Below the centre lies the gap between the two ends of the scale. One pixel left of the centre
  // line snaps to the start, one pixel right of it to the end.
  Press(46, 80);
  EXPECT_EQ(knob.Value(), 0.0f) << "wedge, left half";
  Move(48, 80);
  EXPECT_EQ(knob.Value(), 1.0f) << "wedge, right half";
  Release(48, 80);

  knob.SetQuantise(true);
  changings = 0;
  Press(10, 42);
  // Starts at 1 because the press has already changed the value: it was 1.0 after the wedge moves,
  // and a point left of the centre lies in the lower half of the scale.
  int changesSeen = 1;
  float last = knob.Value();
  for (int a = 0; a < 360; a += 7) {
    // Goes round a circle of radius 30 in 7 degree steps. Nine ticks make eight steps of value, so
    // value * 8 must be whole, and many moves stay on the same tick and must send nothing.
    Move(47 + static_cast<int>(30 * std::cos(a * 0.0174533)), 42 - static_cast<int>(30 * std::sin(a * 0.0174533)));
    EXPECT_FLOAT_EQ(knob.Value() * 8, std::round(knob.Value() * 8)) << a;
    if (knob.Value() != last) ++changesSeen, last = knob.Value();
  }
  Release(0, 0);
  EXPECT_EQ(changings, changesSeen) << "one OnChanging per change";
}

TEST_F(KnobFixture, CaptionsAreAnchoredNudgedAndEmptiedOnRequest) {
  knob.Labels().Assign({"-20db", "5", "0db", "7", "+20db"});
  knob.SetBotLabNudge(0.12f);
  surface.PaintDirty();
  ASSERT_EQ(knob.labels.size(), 5u);
  const int widest = std::max(ui::TextWidthOf(knob.Font(), "-20db"), ui::TextWidthOf(knob.Font(), "+20db"));
  // The nudge is a share of the wider end caption. Both ends use that one amount with opposite
  // signs, which keeps them symmetrical even if their texts differ in width.
  const int nudge = PixelRound(widest * 0.12f);
  EXPECT_GT(nudge, 0);
  const TPoint anchors[5] = {{32, 72}, {14, 35}, {47, 9}, {80, 35}, {62, 72}};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(knob.labels[i].p, anchors[i]);
  EXPECT_EQ(knob.labels[0].nudge, nudge);
  EXPECT_EQ(knob.labels[4].nudge, -nudge);
  EXPECT_EQ(knob.labels[2].nudge, 0);
  // across and up are the anchor's offset from the centre divided by the text radius: -15 / 33 and
  // -30 / 33 here. up is negative below the centre, as screen y grows downwards.
  EXPECT_NEAR(knob.labels[0].across, (32 - 47) / 33.0, 1e-12);
  EXPECT_NEAR(knob.labels[0].up, (42 - 72) / 33.0, 1e-12);

  knob.Labels().Assign({"0", "1", "2"});
  surface.PaintDirty();
  EXPECT_EQ(knob.labels[0].nudge, 0) << "numbers are not nudged";

  // Counts drawn pixels more than 28 from the centre. The body ends at 21.5 and the tick dots with
  // their shadows at about 26, so only captions can be counted.
  auto captionInk = [&] {
    int n = 0;
    for (int y = 0; y < 84; ++y)
      for (int x = 0; x < 94; ++x)
        if (std::hypot(x - 47, y - 42) > 28 && knob.Face().Pixel(x, y) != kTrans) ++n;
    return n;
  };
  EXPECT_GT(captionInk(), 0);
  knob.Labels().Clear();
  // Checked before painting: changing the list marks the face stale straight away.
  EXPECT_FALSE(knob.FaceValid());
  surface.PaintDirty();
  EXPECT_EQ(captionInk(), 0);
}

TEST_F(KnobFixture, OffCaptionIsBold) {
  auto draw = [&](const std::string& text) {
    ui::TBitmap b(94, 84, kTrans);
    b.SetTransparentColour(kTrans);
    b.SetTransparent(true);
    ui::TCanvas c(b);
    c.Font = knob.Font();
    knob.DrawScaleLabel(c, TPoint{47, 9}, text, 0.0, 1.0, 0);
    return b;
  };
  // Draws the expected caption by hand: a shadow one pixel down and right, then the text over it.
  // The position comes from the plain font even for bold text, so measuring after SetBold could
  // shift the result and break the comparison.
  auto manual = [&](const std::string& text, bool bold) {
    ui::TBitmap b(94, 84, kTrans);
    b.SetTransparentColour(kTrans);
    b.SetTransparent(true);
    ui::TCanvas c(b);
    c.Font = knob.Font();
    const int x = 47 - c.TextWidth(text) / 2, y = 9 - c.TextHeight(text) / 2;  // measured plain
    c.Font.SetBold(bold);
    c.Font.SetColour(kShadow);
    c.TextOut(x + 1, y + 1, text);
    c.Font.SetColour(kColour);
    c.TextOut(x, y, text);
    return b;
  };
  EXPECT_EQ(draw("Off"), manual("Off", true));
  // Shows that bold really changes the pixels; without this the comparison above would prove
  // nothing about the style.
  EXPECT_NE(draw("Off"), manual("Off", false));
  EXPECT_EQ(draw("Of"), manual("Of", false));
  EXPECT_FALSE(knob.Font().Bold()) << "the style returns to plain";
}

// Tries 30 knobs, from each mix of tick count, captions and size, with eight values apiece. The
// face width is the one thing compared; otherwise the calls just have to return.
TEST(KnobRobustnessTest, BadValuesTicksCaptionsPicturesAndSizes) {
  const float inf = std::numeric_limits<float>::infinity();
  const float values[] = {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 1e30f, -1e30f, 7.0f, -3.0f, 0.5f};
  ui::TSurface surface(120, 120);
  ui::TImage body, dot, shimmer;
  body.SetPicture(test::KnobBody(false));
  dot.SetBounds(0, 0, 6, 6);
  dot.SetPicture(test::Dot());
  shimmer.SetPicture(test::Shimmer(1));
  for (int ticks : {-3, 0, 1, 2, 1 << 30}) {
    for (int captions : {0, 1}) {
      for (int size : {0, 1, 94}) {
        TRubberKnob knob;
        knob.SetParent(&surface);
        knob.SetBounds(10, 10, size, size);
        knob.SetTicks(ticks);
        knob.Labels().Clear();
        if (captions) knob.Labels().Add("Off");
        // Caption directions are offsets divided by this radius, so 0 together with a caption
        // tries a zero divisor.
        knob.SetTextRadius(captions ? 0 : 33);
        knob.SetBotLabNudge(1e30f);
        // Close to the largest 32-bit int, 2147483647, so doubling such a radius in int arithmetic
        // would overflow.
        knob.SetTickRadius(size == 1 ? 2000000000 : 24);
        knob.SetDiameter(size == 1 ? 2000000001 : 42);
        knob.SetMainImage(&body);
        knob.SetDisabledImage(size == 94 ? nullptr : &body);
        knob.SetShimmer(3, &shimmer);
        if (size) knob.SetDotImage(&dot);
        for (float v : values) {
          knob.SetValue(v);
          surface.PaintDirty();
          // The point (15, 15) lies inside the knob only at size 94; at sizes 0 and 1 the press
          // misses it.
          surface.MouseDown(ui::TMouseButton::Left, ui::ssLeft, 15, 15);
          surface.MouseMove(ui::ssLeft, 1000000, -1000000);
          surface.MouseUp(ui::TMouseButton::Left, 0, 15, 15);
        }
        knob.SetEnabled(false);
        surface.PaintDirty();
        EXPECT_EQ(knob.Face().Width(), std::min(size, ui::kMaxBitmapSide));
      }
    }
  }
}

}  // namespace
}  // namespace quellar
