/*
 * Chooses the form's font face from its pixels per inch and applies it, at one height, to knobs
 * and labels among the form's components.
 */
#include "editor/plugin_utils.h"

#include <algorithm>

#include "editor/controls/rubber_knob.h"
#include "editor/quellar_edit_form.h"
#include "platform/ui/label.h"

namespace quellar {

namespace {
constexpr int kLargeScreenPpi = 100;
constexpr int kFontHeight = -11;
}  // namespace

std::string FormFontName(int pixelsPerInch) { return pixelsPerInch <= kLargeScreenPpi ? "MS Sans Serif" : "Arial"; }

void FixFormFonts(TQuellarEditForm& form, const std::vector<const ui::TGraphicControl*>& exceptions) {
  const std::string face = FormFontName(form.PixelsPerInch());
  for (ui::TGraphicControl* c : form.Components()) {
    const bool knob = dynamic_cast<TRubberKnob*>(c) != nullptr;
    // The components are known only by their base class, so a cast that yields null rules out a
    // type; pictures and LED buttons fail both tests and are skipped.
    const bool label = dynamic_cast<ui::TLabel*>(c) != nullptr &&
                       std::find(exceptions.begin(), exceptions.end(), c) == exceptions.end();
    if (!knob && !label) continue;
    c->Font().SetName(face);
    c->Font().SetHeight(kFontHeight);
  }
}

}  // namespace quellar
