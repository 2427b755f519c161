// TRubberKnob: the skinned rotary knob, a windowless control.
//
// It draws a body picture, a ring of tick dots and scale captions into a cached
// face bitmap (rebuilt only when stale), a pointer dot that is a separate picture
// element painted directly above the knob, and a "shimmer" picture over the cap
// that steps on as the knob turns. Its Value is a fraction 0 .. 1 that follows the
// angle of the mouse around the centre; set by program it is stored unclamped.
//
// Turning the knob only moves the dot element and draws one shimmer picture
// straight onto the parent's canvas (no invalidation); the face stays as it is.
//
// Pictures are referenced, not owned: an element given to MainImage, DotImage and
// so on must outlive the knob or be unassigned first. Unassigned pictures are
// skipped (no body, no dot, no shimmer).
//
// Implementation choices where the behaviour leaves room:
// - a one-tick or one-caption scale puts its single tick or caption at the middle
//   of the scale; with one tick the dot still follows the value as on a two-step
//   scale, and Quantise has no grid to snap to;
// - a single caption gets no end nudge (it is first and last at once);
// - while the body picture is copied, face pixels within 2 pixels of TickRadius
//   (Euclidean distance from the centre) that already hold a caption colour
//   (Colour, Hilight with DoHilight, Shadow with DoShadow) are kept;
// - the shimmer start index comes from the parent surface's random generator;
// - the shimmer position takes its size from Shimmer1's picture, or from the first
//   assigned shimmer picture when Shimmer1 is unassigned;
// - a change of size also makes the face stale (the centre moves with the size),
//   and moving the knob moves its dot along;
// - at most kMaxTicks tick dots are drawn.
#pragma once

#include <array>
#include <string>

#include "editor/controls/knob_geometry.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic_control.h"
#include "platform/ui/image.h"
#include "platform/ui/string_list.h"

namespace quellar {

class TRubberKnob : public ui::TGraphicControl {
 public:
  static constexpr int kMaxTicks = 4096;

  TRubberKnob();
  ~TRubberKnob() override;

  ui::TImage* MainImage() const { return mainImage_; }
  void SetMainImage(ui::TImage* image);
  ui::TImage* DisabledImage() const { return disabledImage_; }
  void SetDisabledImage(ui::TImage* image);
  ui::TImage* DotImage() const { return dotImage_; }
  void SetDotImage(ui::TImage* image);
  // which = 1 .. 4; other numbers are ignored.
  ui::TImage* Shimmer(int which) const;
  void SetShimmer(int which, ui::TImage* image);
  void SetShimmer1(ui::TImage* image) { SetShimmer(1, image); }
  void SetShimmer2(ui::TImage* image) { SetShimmer(2, image); }
  void SetShimmer3(ui::TImage* image) { SetShimmer(3, image); }
  void SetShimmer4(ui::TImage* image) { SetShimmer(4, image); }

  int Diameter() const { return diameter_; }
  void SetDiameter(int v);
  int Ticks() const { return ticks_; }
  void SetTicks(int v);
  // The caption list; editing it in place makes the face stale.
  ui::TStringList& Labels() { return labels_; }
  const ui::TStringList& Labels() const { return labels_; }
  // Copies the given list; none empties the captions.
  void SetLabels(const ui::TStringList* labels);
  const std::string& ShowTicks() const { return showTicks_; }
  void SetShowTicks(const std::string& mask);
  float Wedge() const { return wedge_; }
  void SetWedge(float v);
  float AngleOffset() const { return angleOffset_; }
  void SetAngleOffset(float v);
  bool Quantise() const { return quantise_; }
  void SetQuantise(bool on) { quantise_ = on; }
  float BotLabNudge() const { return botLabNudge_; }
  void SetBotLabNudge(float v) { botLabNudge_ = v; }
  int TextRadius() const { return textRadius_; }
  void SetTextRadius(int v);
  int TickRadius() const { return tickRadius_; }
  void SetTickRadius(int v);
  int DotRadius() const { return dotRadius_; }
  void SetDotRadius(int v);
  ui::TColour Colour() const { return colour_; }
  void SetColour(ui::TColour c);
  ui::TColour Hilight() const { return hilight_; }
  void SetHilight(ui::TColour c);
  ui::TColour Shadow() const { return shadow_; }
  void SetShadow(ui::TColour c);
  bool DoHilight() const { return doHilight_; }
  void SetDoHilight(bool on);
  bool DoShadow() const { return doShadow_; }
  void SetDoShadow(bool on);
  ui::TColour TransColour() const { return transColour_; }
  void SetTransColour(ui::TColour c);

  float Value() const { return value_; }
  void SetValue(float v);

  // Sent at every mouse release, changed or not.
  ui::TNotifyEvent OnChange;
  // Sent during a drag whenever the value changes.
  ui::TNotifyEvent OnChanging;

  void SetEnabled(bool enabled) override;
  void SetParent(ui::TSurface* parent) override;
  void SetBounds(int left, int top, int width, int height) override;
  void Paint(ui::TCanvas& canvas) override;
  void MouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;
  void MouseMove(ui::TShiftState shift, int x, int y) override;
  void MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;

  // State, for the form and for inspection.
  bool FaceValid() const { return faceValid_; }
  const ui::TBitmap& Face() const { return face_; }
  ui::TPoint Centre() const { return centre_; }
  const ui::TImage& DotElement() const { return dot_; }
  bool Dragging() const { return dragging_; }
  int ShimmerCount() const { return shimmerCount_; }
  int ShimmerIndex() const { return shimmerIndex_; }
  ui::TPoint ShimmerPosition() const { return shimmerPos_; }

 protected:
  void EnabledChanged() override;
  void FontChanged() override;

  // Marks the face stale and invalidates the knob (not while constructing or destroying).
  void RequestRebuild();
  // Renders captions, body and ticks into the face bitmap and re-places the dot.
  virtual void BuildFace();
  void PlaceDot(double i, int n, int r);
  virtual void DrawScaleLabel(ui::TCanvas& face, ui::TPoint p, const std::string& text, double across, double up,
                              int nudge);
  // pattern: top-left, top-right, bottom-left, bottom-right.
  void DrawTickDot(ui::TCanvas& face, ui::TPoint p, const std::array<ui::TColour, 4>& pattern);
  void DrawKnobPicture();

 private:
  void LabelsChanged();
  const ui::TBitmap* CurrentShimmer() const;

  ui::TImage* mainImage_ = nullptr;
  ui::TImage* disabledImage_ = nullptr;
  ui::TImage* dotImage_ = nullptr;
  std::array<ui::TImage*, 4> shimmer_{};
  int diameter_ = 39;
  int ticks_ = 11;
  ui::TStringList labels_;
  std::string showTicks_;
  float wedge_ = 1.0f / 7.0f;
  float angleOffset_ = 0.0f;
  bool quantise_ = false;
  float botLabNudge_ = 0.0f;
  int textRadius_ = 39;
  int tickRadius_ = 30;
  int dotRadius_ = 22;
  float value_ = 0.0f;
  ui::TColour colour_ = ui::FromRGBHex(0x303030);
  ui::TColour hilight_ = ui::FromRGBHex(0x000000);
  ui::TColour shadow_ = ui::FromRGBHex(0xF8F0F8);
  bool doHilight_ = false;
  bool doShadow_ = true;
  ui::TColour transColour_ = ui::FromRGBHex(0xFFFFFF);

  ui::TBitmap face_;
  bool faceValid_ = false;
  ui::TPoint centre_;
  ui::TImage dot_;
  bool dragging_ = false;
  std::array<ui::TImage*, 4> shimmerList_{};
  int shimmerCount_ = 0;
  int shimmerIndex_ = 0;
  ui::TPoint shimmerPos_;
  ui::TPoint lastStep_;
  bool alive_ = false;
};

}  // namespace quellar
