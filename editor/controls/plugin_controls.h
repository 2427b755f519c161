// The skinned controls of the editor in one include: the rubber knob, the LED
// button, the brushed-metal background, the painted panel and the colour routines.
#pragma once

#include "editor/controls/brushed_metal.h"
#include "editor/controls/colour_blend.h"
#include "editor/controls/knob_geometry.h"
#include "editor/controls/painted_panel.h"
#include "editor/controls/rubber_knob.h"
#include "editor/controls/rubber_led_button.h"
