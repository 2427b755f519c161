// What the voice network sees of a frame, and the mask its answer gives.
//
// Per frame of short-time spectra (offline_stft.h) of a stereo signal, with the
// centre separator's shares for that frame (centre_separator.h, Shares):
// - Inputs of the network, 3 * kVoiceBands values: per band, the log10 energy of
//   the mid channel (L + R) / 2, the log10 energy of the side (L - R) / 2, and the
//   separator's centre share (the mean of both channels' shares, weighted by each
//   bin's power). The bands are triangles equally spaced on the mel scale from 0 to
//   kVoiceTopHz (above it, nothing is counted), in Hz, so any rate gives bands of the
//   same width.
// - Cues per bin, three arrays of Bins() values: zs, the logit of the separator's
//   mean share; zr, the logit of the bin's own share of mid power, Pm / (Pm + Ps);
//   zp, how far the bin's mid level (log10) stands above the mean of the 9 bins
//   around it (a harmonic's peak), within -3 .. 3. Shares are clamped to
//   1e-3 .. 1 - 1e-3 before the logit.
// - The mask: the network's 4 * kVoiceBands coefficients (g, ks, kr, kp per band)
//   are interpolated to each bin along the mel scale between band centres, and
//   mask = sigmoid(g + ks zs + kr zr + kp zp), in 0 .. 1: the share of the bin
//   that is voice.
// Plain arithmetic in float and libm, the same bits in any run. The constructor
// allocates the tables; Analyse and Mask allocate nothing.
#pragma once

#include <complex>
#include <cstdint>
#include <vector>

namespace quellar {

constexpr int kVoiceBands = 128;
constexpr float kVoiceTopHz = 22050.0f;

class tVoiceFeatures {
 public:
  tVoiceFeatures(float sampleRate, int frameLength);

  int Bins() const { return bins_; }

  // l, r: the frame's spectra (Bins() values each); shareL, shareR: the separator's
  // shares. Writes inputs (3 * kVoiceBands) and the cues zs, zr, zp (Bins() each).
  void Analyse(const std::complex<float>* l, const std::complex<float>* r, const float* shareL, const float* shareR,
               float* inputs, float* zs, float* zr, float* zp);

  // coefficients: the network's 4 * kVoiceBands outputs. Writes Bins() mask values.
  void Mask(const float* coefficients, const float* zs, const float* zr, const float* zp, float* mask) const;

  // The mask's interpolation per bin: the band below and the weight of the one above.
  void Interpolation(std::vector<int32_t>* below, std::vector<float>* above) const;

 private:
  int bins_;
  // Band b's triangle: bins first_[b] .. first_[b] + count_[b] - 1, weights from weight_[offset_[b]].
  std::vector<int> first_, count_, offset_;
  std::vector<float> weight_;
  // Each bin's place between band centres: band below_[k] with weight 1 - above_[k],
  // the next with above_[k].
  std::vector<int> below_;
  std::vector<float> above_;
  std::vector<float> pm_, ps_, level_;
};

}  // namespace quellar
