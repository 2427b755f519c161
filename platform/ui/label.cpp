/*
 * Draws one line of text and, with auto-size on, fits the label to it. Caption, font and auto-size
 * changes go through AdjustBounds, which measures the text; Paint then places it within the
 * resulting width.
 */
#include "platform/ui/label.h"

#include "platform/ui/glyph_cache.h"

namespace quellar::ui {

void TLabel::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  AdjustBounds();
  // SetBounds marks nothing when the bounds stay the same, so new text of equal width needs this
  // call.
  Invalidate();
}

void TLabel::SetAlignment(TAlignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  Invalidate();
}

void TLabel::SetTransparent(bool on) {
  if (on == transparent_) return;
  transparent_ = on;
  Invalidate();
}

void TLabel::SetAutoSize(bool on) {
  if (on == autoSize_) return;
  autoSize_ = on;
  AdjustBounds();
}

void TLabel::SetColour(TColour colour) {
  colour_ = colour & 0xFFFFFF;
  if (!transparent_) Invalidate();
}

void TLabel::FontChanged() {
  AdjustBounds();
  Invalidate();
}

void TLabel::AdjustBounds() {
  if (!autoSize_) return;
  const int w = TextWidthOf(Font(), caption_);
  const int h = MetricsOf(Font()).Height;
  int left = Left();
  // With Left 10 and Width 50, text 30 wide moves Left to 30 when right-aligned (edge stays at 60)
  // or to 20 when centred (middle stays at 35).
  if (alignment_ == TAlignment::taRightJustify) left += Width() - w;
  if (alignment_ == TAlignment::taCenter) left += (Width() - w) / 2;
  SetBounds(left, Top(), w, h);
}

void TLabel::Paint(TCanvas& canvas) {
  if (!transparent_) {
    canvas.BrushColour = colour_;
    canvas.FillRect(ClientRect());
  }
  if (caption_.empty()) return;
  canvas.Font = Font();
  const int w = canvas.TextWidth(caption_);
  int x = 0;
  if (alignment_ == TAlignment::taRightJustify) x = Width() - w;
  if (alignment_ == TAlignment::taCenter) x = (Width() - w) / 2;
  canvas.TextOut(x, 0, caption_);
}

}  // namespace quellar::ui
