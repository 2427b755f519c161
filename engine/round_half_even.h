// Rounding to the nearest integer with halves to even, whatever the current
// floating-point rounding mode. NaN gives 0; values beyond the 32-bit range
// saturate, so no float-to-int conversion is ever undefined.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace quellar {

inline int32_t RoundHalfEven(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (x <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  double r = std::round(x);  // halves away from zero
  if (std::fabs(x - std::trunc(x)) == 0.5) r = 2.0 * std::round(x * 0.5);
  return static_cast<int32_t>(r);
}

}  // namespace quellar
