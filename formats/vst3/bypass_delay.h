// The bypassed signal: the input delayed by the plug-in's latency, so that a
// host's latency compensation keeps the dry signal aligned. Sized outside the
// audio thread (Resize); Run allocates nothing.
#pragma once

#include <cstddef>
#include <vector>

namespace quellar::vst3 {

class TBypassDelay {
 public:
  void Resize(int latency) {
    length_ = latency > 0 ? static_cast<size_t>(latency) : 0;
    for (auto& line : lines_) line.assign(length_, 0.0f);
    pos_ = 0;
  }
  void Clear() {
    for (auto& line : lines_) line.assign(length_, 0.0f);
    pos_ = 0;
  }
  // Feeds n samples of both channels; writes the delayed ones where out is given.
  void Run(float* const in[2], float* const out[2], int n) {
    if (length_ == 0) {
      if (out)
        for (int c = 0; c < 2; ++c)
          for (int i = 0; i < n; ++i) out[c][i] = in[c][i];
      return;
    }
    size_t pos = pos_;
    for (int c = 0; c < 2; ++c) {
      pos = pos_;
      float* line = lines_[static_cast<size_t>(c)].data();
      for (int i = 0; i < n; ++i) {
        const float delayed = line[pos];
        line[pos] = in[c][i];
        if (out) out[c][i] = delayed;
        if (++pos == length_) pos = 0;
      }
    }
    pos_ = pos;
  }

 private:
  std::vector<float> lines_[2];
  size_t length_ = 0;
  size_t pos_ = 0;
};

}  // namespace quellar::vst3
