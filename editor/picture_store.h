// TPictureStore: the hidden picture elements that the knobs and LED buttons draw
// from (knob bodies, shimmers, the pointer dot, button faces), plus the pictures
// of the form's own picture elements. Loaded once from the built-in pictures.
// The elements are never placed on a surface; controls reference them.
#pragma once

#include "editor/embedded_pictures.h"
#include "editor/form_layout.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/image.h"

namespace quellar {

ui::TBitmap BitmapOf(const assets::tEmbeddedPicture& picture);

struct TPictureStore {
  TPictureStore();
  TPictureStore(const TPictureStore&) = delete;
  TPictureStore& operator=(const TPictureStore&) = delete;

  ui::TImage* Body(layout::tKnobBody body, bool disabled);

  ui::TImage iKnobLight, iKnob, iKnobDark;
  ui::TImage iKnobLightDis, iKnobDis, iKnobDarkDis;
  ui::TImage IShimmer1, IShimmer2, IShimmer3, IShimmer4;
  ui::TImage InnerDot;
  ui::TImage iUpOff, iDownOff, iUpOn, iDownOn, iDisabledOff, iDisabledOn;
};

}  // namespace quellar
