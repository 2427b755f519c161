#include "engine/offline_stft.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/fft.h"

namespace quellar {

tOfflineSpectra::tOfflineSpectra(int frameLength, int inputChannels, int outputChannels, int reach)
    : n_(frameLength),
      inputs_(inputChannels),
      outputs_(outputChannels),
      reach_(std::max(0, reach)),
      slots_(2 * reach_ + 1),
      window_(static_cast<size_t>(frameLength)),
      buffer_(static_cast<size_t>(frameLength) + 2),
      ring_(static_cast<size_t>(slots_ * inputChannels), std::vector<std::complex<float>>(size_t(frameLength / 2 + 1))),
      result_(static_cast<size_t>(outputChannels), std::vector<std::complex<float>>(size_t(frameLength / 2 + 1))) {
  PrepareFFT(frameLength);
  for (int j = 0; j < n_; ++j)
    window_[size_t(j)] = static_cast<float>(std::sqrt(0.5 - 0.5 * std::cos(2 * std::numbers::pi * j / n_)));
  for (auto& r : result_) resultPtrs_.push_back(r.data());
}

int64_t tOfflineSpectra::FrameCount(int64_t samples) const {
  const int64_t hop = Hop();
  return samples <= 0 ? 0 : (samples + n_ - hop + hop - 1) / hop;
}

const std::complex<float>* tOfflineSpectra::Spectrum(int64_t u, int channel) const {
  const int64_t slot = ((u % slots_) + slots_) % slots_;
  return ring_[static_cast<size_t>(slot * inputs_ + channel)].data();
}

void tOfflineSpectra::Analyse(const float* const* in, int64_t samples, int64_t frame) {
  const int64_t slot = ((frame % slots_) + slots_) % slots_;
  const int64_t start = frame * Hop() - (n_ - Hop());
  const bool inside = frame >= 0 && frame < FrameCount(samples);
  for (int ch = 0; ch < inputs_; ++ch) {
    std::complex<float>* spectrum = ring_[static_cast<size_t>(slot * inputs_ + ch)].data();
    if (!inside) {
      std::fill(spectrum, spectrum + Bins(), std::complex<float>());
      continue;
    }
    for (int j = 0; j < n_; ++j) {
      const int64_t i = start + j;
      buffer_[size_t(j)] = i >= 0 && i < samples ? in[ch][i] * window_[size_t(j)] : 0.0f;
    }
    RealFFT(buffer_.data(), n_ / 2, +1);
    UnpackNyquist(buffer_.data(), n_);
    for (int k = 0; k < Bins(); ++k) spectrum[k] = {buffer_[size_t(2 * k)], buffer_[size_t(2 * k + 1)]};
  }
}

void tOfflineSpectra::Run(const float* const* in, int64_t samples, float* const* out, IOfflineFrameFilter& filter,
                          void (*progress)(void*, int64_t), void* context) {
  for (int ch = 0; ch < outputs_; ++ch) std::fill(out[ch], out[ch] + std::max<int64_t>(samples, 0), 0.0f);
  const int64_t frames = FrameCount(samples);
  const int64_t hop = Hop();
  // 1/2 for the window's overlap (the squared windows sum to 2), 1/(N/2) for the transform.
  const float scale = 1.0f / static_cast<float>(n_);
  for (int64_t u = -reach_; u < reach_; ++u) Analyse(in, samples, u);
  for (int64_t t = 0; t < frames; ++t) {
    Analyse(in, samples, t + reach_);
    filter.Filter(t, *this, resultPtrs_.data());
    const int64_t start = t * hop - (n_ - hop);
    for (int ch = 0; ch < outputs_; ++ch) {
      const std::complex<float>* s = result_[size_t(ch)].data();
      for (int k = 0; k < Bins(); ++k) {
        buffer_[size_t(2 * k)] = s[k].real();
        buffer_[size_t(2 * k + 1)] = s[k].imag();
      }
      PackNyquist(buffer_.data(), n_);
      RealFFT(buffer_.data(), n_ / 2, -1);
      const int64_t from = std::max<int64_t>(0, -start), to = std::min<int64_t>(n_, samples - start);
      for (int64_t j = from; j < to; ++j) out[ch][start + j] += buffer_[size_t(j)] * window_[size_t(j)] * scale;
    }
    if (progress && ((t + 1) % 64 == 0 || t + 1 == frames))
      progress(context, std::min(samples, (t + 1) * hop));
  }
}

}  // namespace quellar
