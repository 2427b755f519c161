// Small building blocks for the demo's synthetic parts: a stereo signal held in memory,
// a deterministic noise source and pitch helpers.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace demo {

constexpr double kPi = 3.14159265358979323846;

struct tStereo {
  std::vector<float> left, right;

  explicit tStereo(size_t frames = 0) : left(frames, 0.0f), right(frames, 0.0f) {}
  size_t Frames() const { return left.size(); }
  // Adds `mono` from frame `at` on, with a gain per channel; samples past the end are dropped.
  void Add(const std::vector<float>& mono, size_t at, float gainLeft, float gainRight) {
    for (size_t i = 0; i < mono.size() && at + i < Frames(); ++i) {
      left[at + i] += gainLeft * mono[i];
      right[at + i] += gainRight * mono[i];
    }
  }
  void Scale(float g) {
    for (auto& s : left) s *= g;
    for (auto& s : right) s *= g;
  }
};

// xorshift64*: the same numbers on every platform, unlike the standard distributions.
class tRandom {
 public:
  explicit tRandom(uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  uint64_t Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
  }
  // Uniform in [-1, 1).
  double Uniform() { return static_cast<double>(Next() >> 11) * (2.0 / 9007199254740992.0) - 1.0; }

 private:
  uint64_t state_;
};

inline double MidiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Constant-power pan: 0 hard left, 0.5 centre, 1 hard right.
inline float PanLeft(double pan) { return static_cast<float>(std::cos(pan * kPi / 2)); }
inline float PanRight(double pan) { return static_cast<float>(std::sin(pan * kPi / 2)); }

}  // namespace demo
