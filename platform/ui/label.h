// A text label: one line of text in the control's font and font colour, aligned
// left, centred or right within the label, at the top. Opaque labels fill their
// rectangle with Colour first; transparent ones leave the background showing
// around the glyphs. With AutoSize (the default) the label takes the size of its
// text whenever the text or the font changes; a right-aligned label keeps its
// right edge, a centred one its middle.
#pragma once

#include <string>

#include "platform/ui/graphic_control.h"

namespace quellar::ui {

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

class TLabel : public TGraphicControl {
 public:
  TLabel() = default;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool on);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool on);
  TColour Colour() const { return colour_; }
  void SetColour(TColour colour);

  void Paint(TCanvas& canvas) override;

 protected:
  void FontChanged() override;

 private:
  void AdjustBounds();

  std::string caption_;
  TAlignment alignment_ = TAlignment::taLeftJustify;
  bool transparent_ = false;
  bool autoSize_ = true;
  TColour colour_ = clBtnFace;
};

}  // namespace quellar::ui
