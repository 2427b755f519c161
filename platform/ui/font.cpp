/*
 * Changes font attributes and raises OnChange after the new value is stored; setting an equal
 * value sends nothing.
 */
#include "platform/ui/font.h"

namespace quellar::ui {

void TFont::SetName(const std::string& name) {
  if (name == name_) return;
  name_ = name;
  Changed();
}

void TFont::SetHeight(int height) {
  if (height == height_) return;
  height_ = height;
  Changed();
}

void TFont::SetBold(bool bold) {
  if (bold == bold_) return;
  bold_ = bold;
  Changed();
}

void TFont::SetColour(TColour colour) {
  // Masking comes before the comparison, so a difference in the top byte alone is no change.
  colour &= 0xFFFFFF;
  if (colour == colour_) return;
  colour_ = colour;
  Changed();
}

void TFont::SetQuality(TFontQuality quality) {
  if (quality == quality_) return;
  quality_ = quality;
  Changed();
}

void TFont::Assign(const TFont& other) {
  if (this == &other || SameAttributes(other)) return;
  CopyAttributes(other);
  Changed();
}

}  // namespace quellar::ui
