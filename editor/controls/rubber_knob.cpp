/*
 * Draws the knob into a cached face bitmap and turns mouse positions into a value. Setters mark
 * the face stale, and the next Paint runs BuildFace, which lays down captions, body and ticks in
 * that order, collects the shimmer pictures and places the dot. Dragging goes from MouseMove
 * through PointToFraction to SetValue and PlaceDot, which move the dot without touching the face.
 * The dot and the mouse use the centre from the last build, so a resize reaches them after
 * painting.
 */
#include "editor/controls/rubber_knob.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

#include "editor/controls/colour_blend.h"
#include "platform/ui/surface.h"
#include "platform/ui/utf8.h"

namespace quellar {

using ui::TColour;
using ui::TPoint;

namespace {

// True when the whole text reads as a decimal number (surrounding spaces allowed).
bool IsDecimalNumber(const std::string& s) {
  size_t i = 0, n = s.size();
  while (i < n && s[i] == ' ') ++i;
  while (n > i && s[n - 1] == ' ') --n;
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  bool digits = false;
  while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, digits = true;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, digits = true;
  }
  // At least one digit is needed on either side of the point: "5." and ".5" pass, "." and "+"
  // fail.
  if (!digits) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    bool exp = false;
    while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, exp = true;
    if (!exp) return false;
  }
  return i == n;
}

// Positions are summed in long long and held at the int limits here, so extreme coordinates do not
// wrap.
int ClampToInt(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

}  // namespace

TRubberKnob::TRubberKnob() {
  SetBounds(0, 0, 100, 100);
  face_.SetTransparentColour(transColour_);
  dot_.SetBounds(0, 0, 0, 0);
  dot_.SetVisible(false);
  dot_.SetEnabled(false);
  labels_.Assign({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
  labels_.OnChange = [this](ui::TObject*) { LabelsChanged(); };
  // Set last, so that RequestRebuild does nothing while the members are still being set up.
  alive_ = true;
}

TRubberKnob::~TRubberKnob() {
  alive_ = false;
  // Unhooked so that the list cannot call back into a knob that is being destroyed.
  labels_.OnChange = nullptr;
}

// ---- property setters ---------------------------------------------------------

void TRubberKnob::SetMainImage(ui::TImage* image) {
  mainImage_ = image;
  RequestRebuild();
}

void TRubberKnob::SetDisabledImage(ui::TImage* image) {
  disabledImage_ = image;
  if (!Enabled()) RequestRebuild();
}

ui::TImage* TRubberKnob::Shimmer(int which) const {
  return (which >= 1 && which <= 4) ? shimmer_[static_cast<size_t>(which - 1)] : nullptr;
}

void TRubberKnob::SetShimmer(int which, ui::TImage* image) {
  if (which < 1 || which > 4) return;
  shimmer_[static_cast<size_t>(which - 1)] = image;
  // The collected list may still hold the replaced picture; a count of 0 keeps it from being drawn
  // until BuildFace collects the list again.
  shimmerCount_ = 0;
  RequestRebuild();
}

// The dot takes up changed geometry at the next Paint, where BuildFace places it again, or at the
// next SetValue.
void TRubberKnob::SetDiameter(int v) { diameter_ = v, RequestRebuild(); }
void TRubberKnob::SetTicks(int v) { ticks_ = v, RequestRebuild(); }
void TRubberKnob::SetShowTicks(const std::string& mask) { showTicks_ = mask, RequestRebuild(); }
void TRubberKnob::SetWedge(float v) { wedge_ = v, RequestRebuild(); }
void TRubberKnob::SetAngleOffset(float v) { angleOffset_ = v, RequestRebuild(); }
void TRubberKnob::SetTextRadius(int v) { textRadius_ = v, RequestRebuild(); }
void TRubberKnob::SetTickRadius(int v) { tickRadius_ = v, RequestRebuild(); }
void TRubberKnob::SetDotRadius(int v) { dotRadius_ = v, RequestRebuild(); }
void TRubberKnob::SetColour(TColour c) { colour_ = c & 0xFFFFFF, RequestRebuild(); }
void TRubberKnob::SetHilight(TColour c) { hilight_ = c & 0xFFFFFF, RequestRebuild(); }
void TRubberKnob::SetShadow(TColour c) { shadow_ = c & 0xFFFFFF, RequestRebuild(); }
void TRubberKnob::SetDoHilight(bool on) { doHilight_ = on, RequestRebuild(); }
void TRubberKnob::SetDoShadow(bool on) { doShadow_ = on, RequestRebuild(); }
void TRubberKnob::SetTransColour(TColour c) { transColour_ = c & 0xFFFFFF, RequestRebuild(); }

void TRubberKnob::SetLabels(const ui::TStringList* labels) {
  // Unhooked while the list is replaced, so the change leads to the one rebuild request at the
  // end.
  labels_.OnChange = nullptr;
  if (labels)
    labels_.Assign(*labels);
  else
    labels_.Clear();
  labels_.OnChange = [this](ui::TObject*) { LabelsChanged(); };
  RequestRebuild();
}

void TRubberKnob::LabelsChanged() {
  if (alive_) RequestRebuild();
}

void TRubberKnob::SetDotImage(ui::TImage* image) {
  dotImage_ = image;
  if (image) {
    dot_.SetBounds(dot_.Left(), dot_.Top(), image->Width(), image->Height());
    dot_.SetPicture(image->Picture());
    dot_.SetVisible(true);
  } else {
    dot_.SetVisible(false);
  }
  // The dot picture's bottom-left colour (its surround) is not drawn.
  dot_.SetTransparent(true);
  // Assigning a dot picture, null included, resets the value to 0, so a value to be kept must be
  // set afterwards.
  SetValue(0.0f);
}

void TRubberKnob::RequestRebuild() {
  if (!alive_) return;
  faceValid_ = false;
  Invalidate();
}

// ---- toolkit notices ----------------------------------------------------------

void TRubberKnob::SetEnabled(bool enabled) {
  // The body picture depends on Enabled(), so the face goes stale before the base class call, in
  // case that call paints.
  if (enabled != Enabled()) faceValid_ = false;
  TGraphicControl::SetEnabled(enabled);
}

void TRubberKnob::EnabledChanged() {
  faceValid_ = false;
  Repaint();
  dot_.Invalidate();
}

void TRubberKnob::FontChanged() {
  faceValid_ = false;
  TGraphicControl::FontChanged();
}

void TRubberKnob::SetParent(ui::TSurface* parent) {
  TGraphicControl::SetParent(parent);
  // The dot is a sibling of the knob, not a child, so it has to follow to each new parent and be
  // stacked above the knob again.
  dot_.SetParent(parent);
  if (parent) parent->PlaceAbove(dot_, *this);
}

void TRubberKnob::SetBounds(int left, int top, int width, int height) {
  // Both comparisons must come before the base class call, which replaces the old bounds.
  const bool resized = width != Width() || height != Height();
  const bool moved = left != Left() || top != Top();
  TGraphicControl::SetBounds(left, top, width, height);
  if (resized) faceValid_ = false;
  // The dot's bounds are in the parent's coordinates, so a move has to place it again even though
  // the face stays valid.
  if (moved && dotImage_) SetValue(value_);
}

// ---- value and dot ------------------------------------------------------------

void TRubberKnob::SetValue(float v) {
  value_ = v;
  if (!dotImage_) return;
  // PlaceDot wants a position, not a fraction: with 11 ticks a value of 0.5 is position 5. One
  // tick would multiply by 0 and pin the dot, so two positions are assumed and the value itself is
  // the position.
  if (ticks_ == 1)
    PlaceDot(static_cast<double>(value_), 2, dotRadius_);
  else
    PlaceDot(static_cast<double>(value_) * (ticks_ - 1.0), ticks_, dotRadius_);
}

void TRubberKnob::PlaceDot(double i, int n, int r) {
  const TPoint p = AnglePoint(centre_.X, centre_.Y, r, wedge_, angleOffset_, n, i, false).P;
  // The shimmer steps on only when the dot has moved in both x and y since the last step; a shift
  // along one axis alone leaves it as it is.
  if (Enabled() && shimmerCount_ > 0 && p.X != lastStep_.X && p.Y != lastStep_.Y) {
    shimmerIndex_ = (shimmerIndex_ + 1) % shimmerCount_;
    if (Visible()) {
      if (auto canvas = DirectCanvas()) canvas->Draw(shimmerPos_.X, shimmerPos_.Y, *CurrentShimmer());
    }
    lastStep_ = p;
  }
  const int w = dot_.Width();
  dot_.SetBounds(ClampToInt(static_cast<long long>(Left()) + p.X - w / 2),
                 ClampToInt(static_cast<long long>(Top()) + p.Y - w / 2), w, dot_.Height());
  dot_.SetVisible(true);
}

const ui::TBitmap* TRubberKnob::CurrentShimmer() const {
  // Callers test shimmerCount_ before they dereference the result, and the index stays below the
  // count because PlaceDot wraps it and BuildFace picks it anew.
  if (shimmerCount_ <= 0) return nullptr;
  return &shimmerList_[static_cast<size_t>(shimmerIndex_)]->Picture();
}

// ---- painting -----------------------------------------------------------------

void TRubberKnob::Paint(ui::TCanvas& canvas) {
  if (!faceValid_) {
    face_.SetSize(Width(), Height());
    face_.SetTransparentColour(transColour_);
    face_.SetTransparent(true);
    // Must run before the shimmer is drawn below, since it sets the shimmer count, index and
    // position as well as the face.
    BuildFace();
    faceValid_ = true;
  }
  canvas.Draw(0, 0, face_);
  if (Enabled() && shimmerCount_ > 0) canvas.Draw(shimmerPos_.X, shimmerPos_.Y, *CurrentShimmer());
}

void TRubberKnob::BuildFace() {
  ui::TCanvas face(face_);
  face.Font = Font();
  face.Font.SetColour(colour_);
  // PlaceDot, DrawKnobPicture and the mouse handling read this centre, so it is set before
  // anything is drawn.
  centre_ = TPoint{Width() / 2, Height() / 2};
  const int cx = centre_.X, cy = centre_.Y;
  // Pixels left in this colour are the transparent ones, so the parent shows through around the
  // knob.
  face.BrushColour = transColour_;
  face.FillRect(face_.Bounds());

  // Captions.
  const int n = labels_.Count();
  int endWidth = 0;
  // The wider of the two end captions sets the nudge, so both ends move by the same amount.
  if (n > 0) endWidth = std::max(face.TextWidth(labels_[0]), face.TextWidth(labels_[n - 1]));
  for (int i = 0; i < n; ++i) {
    const TPoint p = AnglePoint(cx, cy, textRadius_, wedge_, angleOffset_, n, i, true).P;
    int nudge = 0;
    // Only end captions that are not numbers move, toward the middle for a positive nudge: with an
    // end width of 20 and a nudge of 0.25, "Min" goes 5 pixels right and "Max" 5 pixels left.
    if (n > 1 && (i == 0 || i == n - 1) && !IsDecimalNumber(labels_[i])) {
      nudge = PixelRound(static_cast<double>(endWidth) * botLabNudge_);
      if (i == n - 1) nudge = -nudge;
    }
    double across = 0.0, up = 0.0;
    // The offsets become fractions of the radius, positive to the right and upward; a radius of 0
    // leaves both at 0 instead of dividing by it.
    if (textRadius_ != 0) {
      across = static_cast<double>(p.X - cx) / textRadius_;
      up = static_cast<double>(cy - p.Y) / textRadius_;
    }
    DrawScaleLabel(face, p, labels_[i], across, up, nudge);
  }

  // Drawn after the captions, so that their pixels can be spared, and before the ticks, so that
  // the ticks end up on top.
  if (diameter_ > 0 && mainImage_ && disabledImage_) DrawKnobPicture();

  // Ticks.
  const TColour blend = BlendColour(shadow_, colour_, 0.0, 1.0, 0.3);
  // The cap limits the loop only; AnglePoint still gets the full ticks_, so the spacing does not
  // change.
  const int ticks = std::min(ticks_, kMaxTicks);
  for (int i = 0; i < ticks; ++i) {
    TScalePoint sp = AnglePoint(cx, cy, tickRadius_, wedge_, angleOffset_, ticks_, i, false);
    // Brings angles below the x axis into the range the tests below use. With the default wedge
    // and 11 ticks the last tick is at -64 degrees, becomes 296 and gets the pattern with a
    // blended top row.
    if (sp.Degrees < 0) sp.Degrees += 360;
    // A space in the mask reduces that tick to a single pixel; ticks beyond the end of the mask
    // are drawn in full.
    const bool hidden = static_cast<int>(showTicks_.size()) >= i + 1 && showTicks_[static_cast<size_t>(i)] == ' ';
    if (hidden) {
      face.SetPixel(sp.P.X, sp.P.Y, colour_);
      continue;
    }
    const TColour c = colour_, e = blend;
    std::array<TColour, 4> pattern{c, c, c, c};
    if (sp.Degrees > 330)
      pattern = {e, c, e, c};
    else if (sp.Degrees >= 301)
      pattern = {e, e, e, c};
    else if (sp.Degrees >= 296)
      pattern = {e, e, c, c};
    DrawTickDot(face, sp.P, pattern);
  }

  // Shimmer list, start index and position.
  shimmerCount_ = 0;
  // Packs the assigned pictures to the front, so that stepping the index meets no gaps.
  for (ui::TImage* s : shimmer_)
    if (s) shimmerList_[static_cast<size_t>(shimmerCount_++)] = s;
  if (shimmerCount_ > 0) {
    shimmerIndex_ = Random().Random(shimmerCount_);
    const ui::TBitmap& sizing = (shimmer_[0] ? shimmer_[0] : shimmerList_[0])->Picture();
    // diameter_ / 2 rounds down, so an odd diameter such as 39 shifts the shimmer by one pixel
    // right and down.
    const int odd = diameter_ % 2 != 0 ? 1 : 0;
    shimmerPos_ = TPoint{cx - sizing.Width() / 2 + odd, cy - sizing.Height() / 2 + odd};
  }

  // Place the dot for the new centre.
  SetValue(value_);
}

void TRubberKnob::DrawScaleLabel(ui::TCanvas& face, TPoint p, const std::string& text, double across, double up,
                                 int nudge) {
  if (text.empty()) return;
  const int w = face.TextWidth(text);
  const int h = face.TextHeight(text);
  // Counts characters, not bytes, and is at least 1 because it divides the width below.
  const int len = std::max(ui::CharacterCount(text), 1);
  const int c = len == 1 ? PixelRound(0.9 * w / len) : PixelRound(static_cast<double>(w) / len);
  long long y = p.Y - h / 2;
  // Longer captions, or an odd number of captions, are set beside their point; the others are
  // centred on it.
  const bool sidePull = len > 2 || labels_.Count() % 2 != 0;
  long long x = p.X - w / 2;
  // On the left the caption ends near its point: 30 pixels wide with 3 characters and across =
  // -0.5, it starts at p.X - 30 + 5.
  if (across < -0.01)
    x = sidePull ? p.X - w + PixelRound(std::fabs(across) * c) : p.X - w / 2;
  else if (across > 0.01)
    x = sidePull ? p.X - PixelRound(std::fabs(across) * c) : p.X - w / 2;
  // Captions below the centre are raised, most near the horizontal and not at all straight down:
  // up = -0.5 and h = 20 give 2 pixels.
  if (up < 0) y -= PixelRound((1.0 - std::fabs(up)) * 0.2 * h);
  const bool bold = text == "Off";
  if (bold) face.Font.SetBold(true);
  x += nudge;
  const int ix = ClampToInt(x), iy = ClampToInt(y);
  if (doHilight_) {
    face.Font.SetColour(hilight_);
    face.TextOut(ix - 1, iy - 1, text);
  }
  if (doShadow_) {
    face.Font.SetColour(shadow_);
    face.TextOut(ix + 1, iy + 1, text);
  }
  // The caption itself goes last, over its highlight and shadow, and leaves the font in colour_
  // for the next one.
  face.Font.SetColour(colour_);
  face.TextOut(ix, iy, text);
  if (bold) face.Font.SetBold(false);
}

void TRubberKnob::DrawTickDot(ui::TCanvas& face, TPoint p, const std::array<TColour, 4>& pattern) {
  // With a shadow alone the dot moves up and left by one, so dot and shadow together are centred
  // on p.
  const int d = (doShadow_ && !doHilight_) ? 1 : 0;
  const TPoint b{p.X - d, p.Y - d};
  auto block = [&face](int x, int y, TColour colour) {
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i) face.SetPixel(x + i, y + j, colour);
  };
  if (doHilight_) block(b.X - 1, b.Y - 1, hilight_);
  if (doShadow_) block(b.X + 1, b.Y + 1, shadow_);
  // Written last, because the highlight and shadow blocks each overlap the dot by one pixel.
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) face.SetPixel(b.X + i, b.Y + j, pattern[static_cast<size_t>(2 * j + i)]);
}

void TRubberKnob::DrawKnobPicture() {
  const ui::TBitmap& shape = mainImage_->Picture();
  const ui::TBitmap& src = Enabled() ? mainImage_->Picture() : disabledImage_->Picture();
  const long long ox = static_cast<long long>(centre_.X) - diameter_ / 2;
  const long long oy = static_cast<long long>(centre_.Y) - diameter_ / 2;
  const double bandLo = tickRadius_ - 2.0, bandHi = tickRadius_ + 2.0;
  for (int j = 0; j < shape.Height(); ++j) {
    for (int i = 0; i < shape.Width(); ++i) {
      // The loops follow the main picture's size, so a smaller disabled picture has to be checked
      // for each pixel.
      if (!src.Inside(i, j)) continue;
      const TColour s = src.Pixel(i, j);
      // White source pixels are skipped and leave the captions or background beneath them visible.
      if (s == ui::clWhite) continue;
      const long long fx = ox + i, fy = oy + j;
      if (fx < 0 || fy < 0 || fx >= face_.Width() || fy >= face_.Height()) continue;
      const int x = static_cast<int>(fx), y = static_cast<int>(fy);
      // Spare caption pixels that reach into the tick band.
      const double dist = std::hypot(x - centre_.X, y - centre_.Y);
      if (dist >= bandLo && dist <= bandHi) {
        const TColour here = face_.Pixel(x, y);
        if (here == colour_ || (doHilight_ && here == hilight_) || (doShadow_ && here == shadow_)) continue;
      }
      face_.SetPixel(x, y, s);
    }
  }
}

// ---- mouse --------------------------------------------------------------------

void TRubberKnob::MouseDown(ui::TMouseButton, ui::TShiftState shift, int x, int y) {
  if (!Enabled()) return;
  // Set before the call, since MouseMove returns at once without it; the press itself already
  // moves the value to the pointer.
  dragging_ = true;
  MouseMove(shift, x, y);
}

void TRubberKnob::MouseMove(ui::TShiftState, int x, int y) {
  if (!dragging_) return;
  const float old = value_;
  SetValue(PointToFraction(centre_.X, centre_.Y, value_, x, y, wedge_, angleOffset_, quantise_, ticks_));
  // NaN never equals itself, so without the second test a value that stays NaN would count as
  // changed on every move.
  const bool changed = !(value_ == old) && !(std::isnan(value_) && std::isnan(old));
  if (changed && OnChanging) OnChanging(this);
}

void TRubberKnob::MouseUp(ui::TMouseButton, ui::TShiftState, int, int) {
  dragging_ = false;
  if (OnChange) OnChange(this);
}

}  // namespace quellar
