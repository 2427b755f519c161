/*
 * Turns a stereo frame's spectra into network inputs and per-bin cues, and the network's
 * coefficients into a mask. The constructor lays out the band weights and each bin's place between
 * bands once, and Analyse and Mask only read them. Analyse keeps its per-bin powers and levels in
 * members, so one object cannot analyse two frames at the same time. The cues it writes go back
 * into Mask for the same frame.
 */
#include "engine/voice_features.h"

#include <algorithm>
#include <cmath>

namespace quellar {

namespace {

// Keeps the log10 of silence at -10 instead of minus infinity.
constexpr float kFloor = 1e-10f;
// Keeps a silent bin or band from dividing 0 by 0; the ratio comes out as 0.
constexpr float kTiny = 1e-20f;
constexpr int kPeakHalf = 4;

float Mel(float hz) { return 2595.0f * std::log10(1.0f + hz / 700.0f); }

float Logit(float share) {
  // The clamp bounds the result to about -6.9 .. 6.9, so shares of exactly 0 or 1 stay finite.
  const float s = std::clamp(share, 1e-3f, 1.0f - 1e-3f);
  return std::log(s / (1.0f - s));
}

}  // namespace

tVoiceFeatures::tVoiceFeatures(float sampleRate, int frameLength)
    : bins_(frameLength / 2 + 1),
      first_(kVoiceBands),
      count_(kVoiceBands),
      offset_(kVoiceBands),
      below_(static_cast<size_t>(bins_)),
      above_(static_cast<size_t>(bins_)),
      pm_(static_cast<size_t>(bins_)),
      ps_(static_cast<size_t>(bins_)),
      level_(static_cast<size_t>(bins_)) {
  // kVoiceBands + 2 points equally spaced in mel; band b rises from point b to its
  // centre, point b + 1, and falls to point b + 2.
  const float step = Mel(kVoiceTopHz) / static_cast<float>(kVoiceBands + 1);
  const float binHz = sampleRate / static_cast<float>(frameLength);
  std::vector<float> place(static_cast<size_t>(bins_));  // each bin in units of points
  for (int k = 0; k < bins_; ++k) place[size_t(k)] = Mel(static_cast<float>(k) * binHz) / step;
  for (int b = 0; b < kVoiceBands; ++b) {
    first_[size_t(b)] = -1;
    offset_[size_t(b)] = static_cast<int>(weight_.size());
    for (int k = 0; k < bins_; ++k) {
      const float x = place[size_t(k)] - static_cast<float>(b);
      // Rises over the first unit and falls over the second: x = 0.5 and x = 1.5 both give 0.5.
      const float w = x <= 0.0f || x >= 2.0f ? 0.0f : x <= 1.0f ? x : 2.0f - x;
      if (w <= 0.0f) continue;
      if (first_[size_t(b)] < 0) first_[size_t(b)] = k;
      // Bins between the first and this one with no weight stay in the span at 0.
      while (static_cast<int>(weight_.size()) - offset_[size_t(b)] < k - first_[size_t(b)]) weight_.push_back(0.0f);
      weight_.push_back(w);
    }
    // A band narrower than the bin spacing may catch no bin. Its count is then 0, and Analyse
    // gives it -10, -10 and 0.
    if (first_[size_t(b)] < 0) first_[size_t(b)] = 0;
    count_[size_t(b)] = static_cast<int>(weight_.size()) - offset_[size_t(b)];
  }
  for (int k = 0; k < bins_; ++k) {
    // Band b's centre is point b + 1, hence the 1 taken off. Bins outside the first and last
    // centres take the end band alone.
    const float centre = std::clamp(place[size_t(k)] - 1.0f, 0.0f, static_cast<float>(kVoiceBands - 1));
    // Stops one band early so that below + 1 always exists. A place of 5.25 gives band 4 with 0.25
    // for band 5; the top end gives band 126 with weight 1 for band 127.
    const int below = std::min(static_cast<int>(centre), kVoiceBands - 2);
    below_[size_t(k)] = below;
    above_[size_t(k)] = centre - static_cast<float>(below);
  }
}

void tVoiceFeatures::Analyse(const std::complex<float>* l, const std::complex<float>* r, const float* shareL,
                             const float* shareR, float* inputs, float* zs, float* zr, float* zp) {
  for (int k = 0; k < bins_; ++k) {
    const auto i = size_t(k);
    const float mr = 0.5f * (l[k].real() + r[k].real()), mi = 0.5f * (l[k].imag() + r[k].imag());
    const float sr = 0.5f * (l[k].real() - r[k].real()), si = 0.5f * (l[k].imag() - r[k].imag());
    pm_[i] = mr * mr + mi * mi;
    ps_[i] = sr * sr + si * si;
    level_[i] = std::log10(pm_[i] + kFloor);
    const float share = 0.5f * (shareL[k] + shareR[k]);
    zs[k] = Logit(share);
    zr[k] = Logit(pm_[i] / (pm_[i] + ps_[i] + kTiny));
  }
  // A separate pass, because the mean reads levels up to 4 bins ahead.
  for (int k = 0; k < bins_; ++k) {
    // At the edges the window shrinks and the divisor with it: bin 0 averages bins 0 .. 4.
    const int from = std::max(0, k - kPeakHalf), to = std::min(bins_ - 1, k + kPeakHalf);
    float sum = 0.0f;
    for (int j = from; j <= to; ++j) sum += level_[size_t(j)];
    zp[k] = std::clamp(level_[size_t(k)] - sum / static_cast<float>(to - from + 1), -3.0f, 3.0f);
  }
  for (int b = 0; b < kVoiceBands; ++b) {
    float em = 0.0f, es = 0.0f, shared = 0.0f;
    const float* w = weight_.data() + offset_[size_t(b)];
    for (int j = 0; j < count_[size_t(b)]; ++j) {
      const auto i = size_t(first_[size_t(b)] + j);
      em += w[j] * pm_[i];
      es += w[j] * ps_[i];
      // Divided by the band's total power below, this makes a weighted mean: equal weights, powers
      // 3 and 1, shares 1 and 0 give 0.75.
      shared += w[j] * (pm_[i] + ps_[i]) * 0.5f * (shareL[i] + shareR[i]);
    }
    inputs[b] = std::log10(em + kFloor);
    inputs[kVoiceBands + b] = std::log10(es + kFloor);
    inputs[2 * kVoiceBands + b] = shared / (em + es + kTiny);
  }
}

void tVoiceFeatures::Mask(const float* coefficients, const float* zs, const float* zr, const float* zp,
                          float* mask) const {
  const float* g = coefficients;
  const float* ks = coefficients + kVoiceBands;
  const float* kr = coefficients + 2 * kVoiceBands;
  const float* kp = coefficients + 3 * kVoiceBands;
  for (int k = 0; k < bins_; ++k) {
    const int b = below_[size_t(k)];
    const float a = above_[size_t(k)], u = 1.0f - a;
    const float logit = (u * g[b] + a * g[b + 1]) + (u * ks[b] + a * ks[b + 1]) * zs[k] +
                        (u * kr[b] + a * kr[b + 1]) * zr[k] + (u * kp[b] + a * kp[b + 1]) * zp[k];
    // A logit of 0 gives 0.5; a very negative one overflows exp to infinity and gives 0.
    mask[k] = 1.0f / (1.0f + std::exp(-logit));
  }
}

void tVoiceFeatures::Interpolation(std::vector<int32_t>* below, std::vector<float>* above) const {
  below->assign(below_.begin(), below_.end());
  *above = above_;
}

}  // namespace quellar
