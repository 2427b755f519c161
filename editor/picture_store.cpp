/*
 * Turns the built-in pixel arrays into hidden picture elements when the store is constructed, and
 * picks the knob body for a style and enabled state. Controls receive pointers to these elements,
 * so the store must outlive them and stay at one address.
 */
#include "editor/picture_store.h"

#include <string>

namespace quellar {

namespace {
// Hidden elements sit below the client area.
constexpr int kStoreTop = 296;

// The bounds take the picture's own size. The top of 296 lies below the form's height of 289.
void Load(ui::TImage& element, const char* name, const assets::tEmbeddedPicture& picture, bool transparent) {
  element.SetName(name);
  element.SetPicture(BitmapOf(picture));
  element.SetTransparent(transparent);
  element.SetBounds(0, kStoreTop, picture.Width, picture.Height);
  element.SetVisible(false);
}
}  // namespace

ui::TBitmap BitmapOf(const assets::tEmbeddedPicture& picture) {
  ui::TBitmap bitmap(picture.Width, picture.Height);
  for (int y = 0; y < picture.Height; ++y) {
    // Rows are stored without padding, so row y starts at y * Width; the cast widens the product
    // before it is added to the pointer.
    const uint32_t* src = picture.Pixels + static_cast<size_t>(y) * picture.Width;
    ui::TColour* out = bitmap.ScanLine(y);
    // The mask clears the top byte, leaving the 0x00BBGGRR form that the bitmap holds.
    for (int x = 0; x < picture.Width; ++x) out[x] = src[x] & 0xFFFFFF;
  }
  return bitmap;
}

TPictureStore::TPictureStore() {
  Load(iKnobLight, "iKnobLight", assets::kKnobLight, false);
  Load(iKnob, "iKnob", assets::kKnob, false);
  Load(iKnobDark, "iKnobDark", assets::kKnobDark, false);
  Load(iKnobLightDis, "iKnobLightDis", assets::kKnobLightDisabled, false);
  Load(iKnobDis, "iKnobDis", assets::kKnobDisabled, false);
  Load(iKnobDarkDis, "iKnobDarkDis", assets::kKnobDarkDisabled, false);
  // Shimmers are marked transparent: their white surround is not drawn.
  Load(IShimmer1, "IShimmer1", assets::kShimmer1, true);
  Load(IShimmer2, "IShimmer2", assets::kShimmer2, true);
  Load(IShimmer3, "IShimmer3", assets::kShimmer3, true);
  Load(IShimmer4, "IShimmer4", assets::kShimmer4, true);
  Load(InnerDot, "InnerDot", assets::kInnerDot, false);
  Load(iUpOff, "iUpOff", assets::kLedUpOff, false);
  Load(iDownOff, "iDownOff", assets::kLedDownOff, false);
  Load(iUpOn, "iUpOn", assets::kLedUpOn, false);
  Load(iDownOn, "iDownOn", assets::kLedDownOn, false);
  Load(iDisabledOff, "iDisabledOff", assets::kLedDisabledOff, false);
  Load(iDisabledOn, "iDisabledOn", assets::kLedDisabledOn, false);
}

ui::TImage* TPictureStore::Body(layout::tKnobBody body, bool disabled) {
  switch (body) {
    case layout::tKnobBody::Light: return disabled ? &iKnobLightDis : &iKnobLight;
    case layout::tKnobBody::Dark: return disabled ? &iKnobDarkDis : &iKnobDark;
    // Normal is handled here, so a body style added without its own case gets the Normal pictures.
    default: return disabled ? &iKnobDis : &iKnob;
  }
}

}  // namespace quellar
