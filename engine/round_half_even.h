// Rounding to the nearest integer with halves to even, whatever the current
// floating-point rounding mode: the one rounding helper of the whole project.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace quellar {

// The nearest integral value, halves to even; NaN and infinities come back as they are.
inline double NearestEven(double x) {
  const double r = std::round(x);  // halves away from zero
  if (std::fabs(x - std::trunc(x)) == 0.5) return 2.0 * std::round(0.5 * x);
  return r;
}

// NearestEven as a 32-bit integer. NaN gives 0; values beyond the 32-bit range
// saturate, so no float-to-int conversion is ever undefined.
inline int32_t RoundHalfEven(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (x <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(NearestEven(x));
}

}  // namespace quellar
