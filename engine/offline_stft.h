// Short-time spectra of a signal held in memory, for offline processing with as
// much look-ahead as a caller asks for.
//
// Contract:
// - Frames: N samples (a power of two, 8 .. kMaxFrameLength), hop N/4, the square
//   root of a periodic Hann window for analysis and again for synthesis, so that
//   overlap-adding unchanged spectra gives the input back (to float rounding).
//   Frame t starts at sample t*hop - (N - hop): every sample of the signal lies in
//   exactly four frames, and samples outside the signal count as zeros.
// - Run walks the frames in order. For frame t it calls filter.Filter(t, *this, out)
//   once frames t - reach .. t + reach are analysed; Spectrum(u, channel) then gives
//   any of them (frames outside the signal are zero spectra). The filter writes one
//   spectrum per output channel (bins 0 .. N/2, complex), which is inverse
//   transformed, windowed and added into that output, so that output sample n
//   answers input sample n and the outputs are as long as the input.
// - Memory: everything is allocated by the constructor (the ring of 2*reach + 1
//   frames per channel, and the transform buffers); Run allocates nothing.
// - Deterministic: the same input gives the same output bits.
#pragma once

#include <complex>
#include <cstdint>
#include <vector>

namespace quellar {

class tOfflineSpectra;

// What Run calls per frame. `out` holds one spectrum of Bins() values per output channel.
class IOfflineFrameFilter {
 public:
  virtual ~IOfflineFrameFilter() = default;
  virtual void Filter(int64_t frame, const tOfflineSpectra& spectra, std::complex<float>* const* out) = 0;
};

class tOfflineSpectra {
 public:
  tOfflineSpectra(int frameLength, int inputChannels, int outputChannels, int reach);

  int FrameLength() const { return n_; }
  int Hop() const { return n_ / 4; }
  int Bins() const { return n_ / 2 + 1; }
  int Reach() const { return reach_; }
  // How many frames cover a signal of `samples` samples.
  int64_t FrameCount(int64_t samples) const;

  // Frame u's spectrum of one input channel; u must lie within reach of the frame
  // being filtered.
  const std::complex<float>* Spectrum(int64_t u, int channel) const;

  // in[inputChannels], out[outputChannels], each `samples` long; the outputs are
  // overwritten. `progress`, when given, hears the input samples consumed so far
  // (every 64 frames and at the end).
  void Run(const float* const* in, int64_t samples, float* const* out, IOfflineFrameFilter& filter,
           void (*progress)(void* context, int64_t done) = nullptr, void* context = nullptr);

 private:
  void Analyse(const float* const* in, int64_t samples, int64_t frame);

  int n_;
  int inputs_;
  int outputs_;
  int reach_;
  int slots_;
  std::vector<float> window_;
  std::vector<float> buffer_;                            // N + 2 floats
  std::vector<std::vector<std::complex<float>>> ring_;  // [slot * inputs + channel][bin]
  std::vector<std::vector<std::complex<float>>> result_;  // [output channel][bin]
  std::vector<std::complex<float>*> resultPtrs_;
};

}  // namespace quellar
