// A stereo signal held in memory, and constant-power panning.
#pragma once

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace demo {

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

// Constant-power pan: 0 hard left, 0.5 centre, 1 hard right.
inline float PanLeft(double pan) { return static_cast<float>(std::cos(pan * std::numbers::pi / 2)); }
inline float PanRight(double pan) { return static_cast<float>(std::sin(pan * std::numbers::pi / 2)); }

}  // namespace demo
