// A font description: face name, height, bold style, colour and rendering quality.
//
// Height follows the classic GUI convention: a negative height is the character
// (em) height in pixels, so -11 is an 11-pixel font; a positive height is the cell
// height (ascent + descent); 0 means the default of 11 pixels.
// Every face name maps to the embedded Liberation Sans ("MS Sans Serif" and
// "Arial" are the names the editor uses); bold selects Liberation Sans Bold.
//
// Quality: Default draws binary glyphs into a bitmap marked transparent (so no
// fringe of the transparent colour can show) and smoothed glyphs elsewhere;
// NonAntialiased and Antialiased force one or the other.
//
// A change of any attribute sends OnChange. Copies take the attributes, not the
// handler.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/colour.h"

namespace quellar::ui {

enum class TFontQuality { Default, NonAntialiased, Antialiased };

class TFont {
 public:
  TFont() = default;
  TFont(const TFont& other) { CopyAttributes(other); }
  TFont& operator=(const TFont& other) {
    Assign(other);
    return *this;
  }

  const std::string& Name() const { return name_; }
  int Height() const { return height_; }
  bool Bold() const { return bold_; }
  TColour Colour() const { return colour_; }
  TFontQuality Quality() const { return quality_; }

  void SetName(const std::string& name);
  void SetHeight(int height);
  void SetBold(bool bold);
  void SetColour(TColour colour);
  void SetQuality(TFontQuality quality);
  // Takes every attribute of `other` and sends one change notice if anything differs.
  void Assign(const TFont& other);

  // Sent after any attribute changed.
  std::function<void()> OnChange;

  bool SameAttributes(const TFont& o) const {
    return name_ == o.name_ && height_ == o.height_ && bold_ == o.bold_ && colour_ == o.colour_ &&
           quality_ == o.quality_;
  }

 private:
  void CopyAttributes(const TFont& o) {
    name_ = o.name_;
    height_ = o.height_;
    bold_ = o.bold_;
    colour_ = o.colour_;
    quality_ = o.quality_;
  }
  void Changed() {
    if (OnChange) OnChange();
  }

  std::string name_ = "MS Sans Serif";
  int height_ = -11;
  bool bold_ = false;
  TColour colour_ = clBlack;
  TFontQuality quality_ = TFontQuality::Default;
};

}  // namespace quellar::ui
