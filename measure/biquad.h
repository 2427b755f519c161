// A second-order filter section and a one-pole smoothing coefficient, for the synths.
#pragma once

#include <cmath>
#include <numbers>

namespace demo {

// A second-order filter section (direct form I) with the usual audio designs.
class tBiquad {
 public:
  static tBiquad LowPass(double hz, double q, double rate) { return Design(0, hz, q, rate); }
  static tBiquad HighPass(double hz, double q, double rate) { return Design(1, hz, q, rate); }
  static tBiquad BandPass(double hz, double q, double rate) { return Design(2, hz, q, rate); }
  double operator()(double x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  static tBiquad Design(int kind, double hz, double q, double rate) {
    const double w = 2 * std::numbers::pi * hz / rate;
    const double alpha = std::sin(w) / (2 * q);
    const double c = std::cos(w);
    const double a0 = 1 + alpha;
    tBiquad f;
    if (kind == 0) {
      f.b0_ = (1 - c) / 2 / a0, f.b1_ = (1 - c) / a0, f.b2_ = (1 - c) / 2 / a0;
    } else if (kind == 1) {
      f.b0_ = (1 + c) / 2 / a0, f.b1_ = -(1 + c) / a0, f.b2_ = (1 + c) / 2 / a0;
    } else {
      f.b0_ = alpha / a0, f.b1_ = 0, f.b2_ = -alpha / a0;
    }
    f.a1_ = -2 * c / a0;
    f.a2_ = (1 - alpha) / a0;
    return f;
  }
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Coefficient of a one-pole smoother with time constant `seconds`.
inline double SmoothingCoefficient(double seconds, double rate) { return 1.0 - std::exp(-1.0 / (seconds * rate)); }

}  // namespace demo
