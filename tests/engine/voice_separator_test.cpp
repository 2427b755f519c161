// The voice separator: a network's mask over the spectra, streamed. Run here with a
// small network of random weights over the real features (what it separates is the
// trained model's business, measured by scripts/hq-mixes.sh): the output is aligned,
// bounded by the input, the same bits whatever the pieces pushed and in every run,
// and silent outside the band.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/voice_features.h"
#include "engine/voice_separator.h"
#include "tests/engine/offline_stream_support.h"
#include "tests/engine/voice_model_support.h"

namespace quellar {
namespace {

using testing_support::LoadedSmallModel;
using testing_support::Noise;
using testing_support::Stream;
using testing_support::tSplit;

TEST(VoiceSeparator, BoundedAlignedAndTheSameBitsInPiecesOfAnySize) {
  const tVoiceNet net = LoadedSmallModel();
  const size_t n = 44100;
  std::vector<float> l = Noise(n, 3), r = Noise(n, 4);
  for (size_t i = 0; i < n; ++i) {  // a centred tone over the noise
    const float tone = 0.5f * std::sin(0.05f * static_cast<float>(i));
    l[i] += tone;
    r[i] += tone;
  }
  tVoiceSeparator separator(44100.0f, net);
  const tSplit whole = Stream(separator, l, r, {int64_t(n)});
  ASSERT_EQ(whole.left.size(), n);
  double in = 0, out = 0;
  for (size_t i = 0; i < n; ++i) {
    ASSERT_TRUE(std::isfinite(whole.left[i]) && std::isfinite(whole.right[i])) << i;
    in += double(l[i]) * l[i] + double(r[i]) * r[i];
    out += double(whole.left[i]) * whole.left[i] + double(whole.right[i]) * whole.right[i];
  }
  EXPECT_GT(out, 0.0);
  EXPECT_LT(out, 1.01 * in);  // a mask of 0 .. 1 takes a share
  for (const std::vector<int64_t>& pieces : {std::vector<int64_t>{1, 1000}, {4096}, {333, 7, 10000}}) {
    const tSplit again = Stream(separator, l, r, pieces);
    EXPECT_EQ(again.left, whole.left) << pieces[0];
    EXPECT_EQ(again.right, whole.right) << pieces[0];
  }
  tVoiceSeparator other(44100.0f, net);
  EXPECT_EQ(Stream(other, l, r).left, whole.left);
}

TEST(VoiceSeparator, NothingOutsideTheBandAndShortInputs) {
  const tVoiceNet net = LoadedSmallModel();
  for (const size_t n : {size_t(0), size_t(1), size_t(5000)}) {
    const std::vector<float> l = Noise(n, 5), r = Noise(n, 6);
    tVoiceSeparator separator(48000.0f, net);
    separator.SetBand(30000.0f, 40000.0f);  // above every bin at 48 kHz
    const tSplit out = Stream(separator, l, r);
    ASSERT_EQ(out.left.size(), n);
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(out.left[i], 0.0f) << n << ", " << i;
  }
}

}  // namespace
}  // namespace quellar
