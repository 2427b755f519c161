// Routines shared by the editor's forms.
#pragma once

#include <string>
#include <vector>

namespace quellar {

namespace ui {
class TGraphicControl;
}
class TQuellarEditForm;

// The face for the screen's resolution: "MS Sans Serif" up to 100 pixels per
// inch, "Arial" above.
std::string FormFontName(int pixelsPerInch);

// Gives every knob and every label of the form (in the order the form owns them)
// the face for the form's pixels per inch at an 11-pixel character height (font
// height -11), leaving alone the elements in `exceptions` and everything that is
// neither. Colours and styles stay as they are.
void FixFormFonts(TQuellarEditForm& form, const std::vector<const ui::TGraphicControl*>& exceptions);

}  // namespace quellar
