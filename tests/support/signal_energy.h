// Energies of test signals: a signal's energy, and how far one signal is from
// another in dB.
#pragma once

#include <cmath>
#include <vector>

namespace testsupport {

inline double Energy(const std::vector<float>& x) {
  double e = 0;
  for (float v : x) e += double(v) * v;
  return e;
}

// Energy of a - b over the energy of b, in dB (over b's length; a is at least as long).
inline double ErrorDb(const std::vector<float>& a, const std::vector<float>& b) {
  double e = 0;
  for (size_t i = 0; i < b.size(); ++i) e += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
  return 10 * std::log10((e + 1e-30) / (Energy(b) + 1e-30));
}

}  // namespace testsupport
