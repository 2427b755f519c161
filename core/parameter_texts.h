// The texts the host shows for the parameters, and the note names of pitches.
#pragma once

#include <string>

#include "core/parameter_table.h"

namespace quellar {

// Name padded with spaces to 13 characters; nullptr outside 0..15.
const char* ParameterName(int index);

// The display text of parameter `index` at `values` ("Yes     ", "100", "10%",
// "0.600000023841858 pi", "F#3 (185)", ...); empty outside 0..15.
std::string ParameterDisplay(int index, const tParameterValues& values);

// "A4", "C#3", ...: the note nearest to hz, "0" below 1e-9 Hz, "?" when there is
// none (an infinite or NaN frequency).
std::string HzToNoteName(float hz);

// Nearest integer of v (halves to even) in decimal, or "  Huge! " when it has no
// sensible integer (NaN, infinite, or 1e7 and beyond).
std::string RoundedText(float v);

// "F#3 (185)": the note name and the rounded frequency.
std::string PitchText(float hz);

}  // namespace quellar
