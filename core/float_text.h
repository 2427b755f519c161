// Number texts shown to the host and on the editor.
#pragma once

#include <cstddef>

namespace quellar {

// The general text of a float: its exact value with at most 15 significant digits,
// rounded to nearest, trailing zeros and a trailing separator removed; fixed notation
// for 0.0001 <= |v| < 1e15, otherwise "<mantissa>E<exponent>" (e.g. "9.99999974737875E-5").
// The separator is the C library's current one. Writes at most size-1 characters.
void FloatGeneralText(float value, char* text, size_t size);

// The eight-character number text: "  Huge! " for v >= 1e7, v <= -1e6 or NaN,
// "0.000000" for 0, else the first eight characters of the general text.
void FloatToShortText(float value, char* text, size_t size);

}  // namespace quellar
