// Streaming the offline separators in the tests: test signals, and a run's output
// gathered as it is handed on, pushed in pieces of any size.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/offline_stft.h"

namespace quellar::testing_support {

// Uniform noise in -0.5 .. 0.5, the same for a seed on any machine.
inline std::vector<float> Noise(size_t n, uint32_t seed) {
  std::vector<float> x(n);
  for (auto& v : x) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
  }
  return x;
}

struct tSplit {
  std::vector<float> left, right;  // the centre
};

// What a streamed run hands on, gathered; checks that it comes in order and with the input.
class tGather final : public IOfflineSink {
 public:
  tGather(const std::vector<float>& l, const std::vector<float>& r) : l_(l), r_(r) {}
  bool Take(int64_t at, const float* const* in, const float* const* out, int64_t count) override {
    EXPECT_EQ(at, static_cast<int64_t>(left.size()));
    for (int64_t i = 0; i < count; ++i) {
      EXPECT_EQ(in[0][i], l_[size_t(at + i)]);
      EXPECT_EQ(in[1][i], r_[size_t(at + i)]);
      left.push_back(out[0][i]);
      right.push_back(out[1][i]);
    }
    return true;
  }
  std::vector<float> left, right;

 private:
  const std::vector<float>& l_;
  const std::vector<float>& r_;
};

// Pushes l and r in pieces of the sizes in `pieces`, over and over, into `push`.
template <class Push>
void PushInPieces(const std::vector<float>& l, const std::vector<float>& r, const std::vector<int64_t>& pieces,
                  Push push) {
  const auto n = static_cast<int64_t>(l.size());
  for (int64_t at = 0, p = 0; at < n; ++p) {
    const int64_t count = std::min(n - at, pieces[size_t(p) % pieces.size()]);
    const float* in[] = {l.data() + at, r.data() + at};
    ASSERT_TRUE(push(in, count));
    at += count;
  }
}

// A separator (Start, Push, Finish) run on l and r pushed in pieces.
template <class Separator>
tSplit Stream(Separator& s, const std::vector<float>& l, const std::vector<float>& r,
              const std::vector<int64_t>& pieces = {4096}) {
  tGather gather(l, r);
  s.Start(gather);
  PushInPieces(l, r, pieces, [&](const float* const* in, int64_t count) { return s.Push(in, count); });
  EXPECT_TRUE(s.Finish());
  return {gather.left, gather.right};
}

}  // namespace quellar::testing_support
