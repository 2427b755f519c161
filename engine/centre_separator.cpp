/*
 * Extracts the centre of a stereo signal by giving each bin of each channel a gain, the centre's
 * estimated share of the power there. Filter handles one frame: it has Shares bring the statistics
 * (Stats) and then the centre estimates (Cancel) up to date for the frames around it, average them
 * and form the shares. Both live in rings indexed by frame number, whose entries record their
 * scale but are not checked for their frame. Frames must therefore come in ascending order from 0
 * after a Restart.
 */
#include "engine/centre_separator.h"

#include <algorithm>
#include <cmath>

namespace quellar {

namespace {

// Keeps the divisions below defined in silence, where 0 / (0 + 1e-20) gives 0 instead of NaN.
constexpr float kTiny = 1e-20f;

// out[k] = sum of in[k - half .. k + half] (within 0 .. bins - 1), summed directly: a
// running sum would lose the quiet bins beside loud ones to rounding.
template <class T>
void BoxOverBins(const T* in, T* out, int bins, int half) {
  // in and out must be different arrays, because later bins still read entries of in that lie
  // below k.
  for (int k = 0; k < bins; ++k) {
    T sum{};
    for (int j = std::max(0, k - half); j <= std::min(bins - 1, k + half); ++j) sum += in[j];
    out[k] = sum;
  }
}

// The second modulo is for frames before 0, as % keeps the sign of u: frame -3 in 7 slots gives
// -3, then 4.
size_t Slot(int64_t u, size_t slots) {
  const auto n = static_cast<int64_t>(slots);
  return static_cast<size_t>(((u % n) + n) % n);
}

tSeparatorShape ShapeAt(float sampleRate) {
  tSeparatorShape s;
  s.frameLength = SeparatorFrameLength(sampleRate);
  return s;
}

}  // namespace

// Longer frames at higher rates keep the bins about equally wide: 48000 / 4096 and 96000 / 8192
// are both about 11.7 Hz.
int SeparatorFrameLength(float sampleRate) {
  return sampleRate > 100000.0f ? 16384 : sampleRate > 50000.0f ? 8192 : 4096;
}

tCentreSeparator::tCentreSeparator(float sampleRate) : tCentreSeparator(sampleRate, ShapeAt(sampleRate)) {}

// An estimate needs statistics cancelFrames to either side, and the means need estimates up to
// estimateReach_ away, so the two distances add up in reach_. With cancelFrames 2, centreFrames 3
// and restFrames 1 that is 5, giving 11 slots of statistics and 7 of estimates, just one
// neighbourhood each.
tCentreSeparator::tCentreSeparator(float sampleRate, const tSeparatorShape& shape)
    : shape_(shape),
      sampleRate_(sampleRate),
      bins_(shape.frameLength / 2 + 1),
      reach_(shape.cancelFrames + std::max(shape.centreFrames, shape.restFrames)),
      highBin_(bins_ - 1),
      spectra_(shape.frameLength, 2, 2, reach_),
      stats_(static_cast<size_t>(2 * reach_ + 1)),
      estimateReach_(std::max(shape.centreFrames, shape.restFrames)),
      estimates_(static_cast<size_t>(2 * estimateReach_ + 1)),
      rowA_(static_cast<size_t>(bins_)),
      rowB_(static_cast<size_t>(bins_)),
      rowC_(static_cast<size_t>(bins_)),
      rowD_(static_cast<size_t>(bins_)),
      shareL_(static_cast<size_t>(bins_)),
      shareR_(static_cast<size_t>(bins_)),
      rowSd_(static_cast<size_t>(bins_)),
      scratch_(static_cast<size_t>(bins_)) {
  const auto b = static_cast<size_t>(bins_);
  for (auto& s : stats_) {
    s.sd.assign(b, {});
    s.dd.assign(b, 0.0f);
    s.ss.assign(b, 0.0f);
  }
  for (auto& e : estimates_) {
    e.pc.assign(b, 0.0f);
    e.pl.assign(b, 0.0f);
    e.pr.assign(b, 0.0f);
  }
}

// Rounds inwards, so that only bins with their frequency inside the band pass: 100 to 8000 Hz at
// 48000 Hz and 4096 samples gives bins 9 to 682. The outer clamp limits, bins_ and -1, let a band
// beyond the spectrum select no bin.
void tCentreSeparator::SetBand(float lowHz, float highHz) {
  const float binHz = sampleRate_ / static_cast<float>(shape_.frameLength);
  lowBin_ = std::clamp(static_cast<int>(std::ceil(lowHz / binHz)), 0, bins_);
  highBin_ = std::clamp(static_cast<int>(std::floor(highHz / binHz)), -1, bins_ - 1);
}

void tCentreSeparator::Separate(const float* const* in, int64_t samples, float* const* centre, tProgress progress,
                                void* context) {
  Restart();
  spectra_.Run(in, samples, centre, *this, progress, context);
}

void tCentreSeparator::Start(IOfflineSink& sink) {
  Restart();
  spectra_.Start(*this, sink);
}

// Both counters name the next frame to compute and start at the earliest neighbour of frame 0.
// Left at an earlier run's values, they would make Shares take that run's entries for finished
// ones.
void tCentreSeparator::Restart() {
  statsDone_ = -reach_;
  estimatesDone_ = -estimateReach_;
}

void tCentreSeparator::Stats(int64_t u, int scale, const tOfflineSpectra& spectra) {
  tStats& s = stats_[Slot(u, stats_.size())];
  s.scale = scale;
  const std::complex<float>* l = spectra.Spectrum(u, 0);
  const std::complex<float>* r = spectra.Spectrum(u, 1);
  // Brings the frame to the common scale, so that powers of different frames can be added:
  // exponent 0 at scale 3 gives a factor of 1/8.
  const float f = std::ldexp(1.0f, spectra.Exponent(u) - scale);  // 1 but next to loud frames
  // Complex products written out: std::complex's operators check for infinities per call.
  for (int k = 0; k < bins_; ++k) {
    const float lr = l[k].real() * f, li = l[k].imag() * f, rr = r[k].real() * f, ri = r[k].imag() * f;
    const float sr = lr + rr, si = li + ri, dr = lr - rr, di = li - ri;
    // The sum channel times the conjugate of the difference channel; Cancel derives its prediction
    // from this.
    s.sd[k] = {sr * dr + si * di, si * dr - sr * di};
    s.dd[k] = dr * dr + di * di;
    s.ss[k] = sr * sr + si * si;
  }
}

// Predicts the sum s = l + r from the difference d = l - r by least squares and takes half of what
// is left as the centre. A sound only in the left channel has s = d, so h is about 1 and the
// centre about 0; one equal in both has d = 0 and stays whole. The sums must span several cells:
// over a single one, h * d would reproduce s and cancel the centre too.
void tCentreSeparator::Cancel(int64_t u, int scale, const tOfflineSpectra& spectra) {
  tEstimate& e = estimates_[Slot(u, estimates_.size())];
  e.scale = scale;
  std::fill(scratch_.begin(), scratch_.end(), std::complex<float>());
  std::fill(rowA_.begin(), rowA_.end(), 0.0f);
  std::fill(rowB_.begin(), rowB_.end(), 0.0f);
  for (int64_t v = u - shape_.cancelFrames; v <= u + shape_.cancelFrames; ++v) {
    const tStats& s = stats_[Slot(v, stats_.size())];
    for (int k = 0; k < bins_; ++k) {
      scratch_[size_t(k)] += s.sd[size_t(k)];
      rowA_[size_t(k)] += s.dd[size_t(k)];
      rowB_[size_t(k)] += s.ss[size_t(k)];
    }
  }
  BoxOverBins(scratch_.data(), rowSd_.data(), bins_, shape_.cancelBins);
  BoxOverBins(rowA_.data(), rowC_.data(), bins_, shape_.cancelBins);
  BoxOverBins(rowB_.data(), rowD_.data(), bins_, shape_.cancelBins);
  const std::complex<float>* l = spectra.Spectrum(u, 0);
  const std::complex<float>* r = spectra.Spectrum(u, 1);
  const float f = std::ldexp(1.0f, spectra.Exponent(u) - scale);
  for (int k = 0; k < bins_; ++k) {
    const auto i = size_t(k);
    // The regularise term holds h down where the difference is weak against the sum and would give
    // an unreliable prediction.
    const float den = rowC_[i] + shape_.regularise * rowD_[i] + kTiny;
    const float hr = rowSd_[i].real() / den, hi = rowSd_[i].imag() / den;
    const float lr = l[k].real() * f, li = l[k].imag() * f, rr = r[k].real() * f, ri = r[k].imag() * f;
    const float dr = lr - rr, di = li - ri;
    const float cr = 0.5f * ((lr + rr) - (hr * dr - hi * di)), ci = 0.5f * ((li + ri) - (hr * di + hi * dr));
    e.pc[i] = cr * cr + ci * ci;
    e.pl[i] = (lr - cr) * (lr - cr) + (li - ci) * (li - ci);
    e.pr[i] = (rr - cr) * (rr - cr) + (ri - ci) * (ri - ci);
  }
}

void tCentreSeparator::Shares(int64_t t, const tOfflineSpectra& spectra, float* left, float* right) {
  // The neighbourhood's common scale: that of its loudest frame (0 for ordinary
  // input). Statistics and estimates made at another scale are made again.
  int scale = 0;
  for (int64_t v = t - reach_; v <= t + reach_; ++v) scale = std::max(scale, spectra.Exponent(v));
  while (statsDone_ <= t + reach_) Stats(statsDone_++, scale, spectra);
  for (int64_t v = t - reach_; v <= t + reach_; ++v)
    if (stats_[Slot(v, stats_.size())].scale != scale) Stats(v, scale, spectra);
  while (estimatesDone_ <= t + estimateReach_) Cancel(estimatesDone_++, scale, spectra);
  // Runs after the statistics are all at the new scale, since Cancel adds them up without
  // checking. It also uses rowA_ to rowD_ as work space, so the means below can start only once it
  // is done.
  for (int64_t u = t - estimateReach_; u <= t + estimateReach_; ++u)
    if (estimates_[Slot(u, estimates_.size())].scale != scale) Cancel(u, scale, spectra);
  // Means over the two neighbourhoods: the centre's power into rowA_, the rests' into
  // rowB_ (left) and rowC_ (right).
  std::fill(rowA_.begin(), rowA_.end(), 0.0f);
  std::fill(rowB_.begin(), rowB_.end(), 0.0f);
  std::fill(rowC_.begin(), rowC_.end(), 0.0f);
  for (int64_t v = t - shape_.centreFrames; v <= t + shape_.centreFrames; ++v) {
    const tEstimate& e = estimates_[Slot(v, estimates_.size())];
    for (int k = 0; k < bins_; ++k) rowA_[size_t(k)] += e.pc[size_t(k)];
  }
  for (int64_t v = t - shape_.restFrames; v <= t + shape_.restFrames; ++v) {
    const tEstimate& e = estimates_[Slot(v, estimates_.size())];
    for (int k = 0; k < bins_; ++k) {
      rowB_[size_t(k)] += e.pl[size_t(k)];
      rowC_[size_t(k)] += e.pr[size_t(k)];
    }
  }
  // Turns sums into means, because the centre and the rests may cover different numbers of cells:
  // 1 frame and 2 bins to either side make 3 * 5 = 15.
  auto smooth = [&](std::vector<float>& row, int half, float cells) {
    BoxOverBins(row.data(), rowD_.data(), bins_, half);
    for (int k = 0; k < bins_; ++k) row[size_t(k)] = rowD_[size_t(k)] / cells;
  };
  smooth(rowA_, shape_.centreBins, float((2 * shape_.centreFrames + 1) * (2 * shape_.centreBins + 1)));
  smooth(rowB_, shape_.restBins, float((2 * shape_.restFrames + 1) * (2 * shape_.restBins + 1)));
  smooth(rowC_, shape_.restBins, float((2 * shape_.restFrames + 1) * (2 * shape_.restBins + 1)));
  for (int k = 0; k < bins_; ++k) {
    const auto i = size_t(k);
    // A centre mean of 3 against a rest of 1 gives 0.75. Numerator and denominator share the
    // scale, so it practically cancels out.
    left[k] = rowA_[i] / (rowA_[i] + rowB_[i] + kTiny);
    right[k] = rowA_[i] / (rowA_[i] + rowC_[i] + kTiny);
  }
}

void tCentreSeparator::Filter(int64_t t, const tOfflineSpectra& spectra, std::complex<float>* const* out) {
  Shares(t, spectra, shareL_.data(), shareR_.data());
  const std::complex<float>* l = spectra.Spectrum(t, 0);
  const std::complex<float>* r = spectra.Spectrum(t, 1);
  const float p = shape_.exponent;
  for (int k = 0; k < bins_; ++k) {
    const auto i = size_t(k);
    if (k < lowBin_ || k > highBin_) {
      out[0][k] = out[1][k] = {};
      continue;
    }
    // The share is a power ratio and the exponent shapes it into a gain: a share of 0.25 with
    // exponent 0.5 gives 0.5. The gain is real, so the phase stays, and the bin is taken at its
    // stored scale.
    out[0][k] = std::pow(shareL_[i], p) * l[k];
    out[1][k] = std::pow(shareR_[i], p) * r[k];
  }
}

}  // namespace quellar
