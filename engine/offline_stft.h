// Short-time spectra for offline processing with as much look-ahead as a caller
// asks for: of a signal held in memory (Run), or of one streamed through in pieces
// of any size (Start, Push, Finish) with the same output bits.
//
// Contract:
// - Frames: N samples (a power of two, 8 .. kMaxFrameLength), hop N/4, the square
//   root of a periodic Hann window for analysis and again for synthesis, so that
//   overlap-adding unchanged spectra gives the input back (to float rounding).
//   Frame t starts at sample t*hop - (N - hop): every sample of the signal lies in
//   exactly four frames, and samples outside the signal count as zeros.
// - The frames are filtered in order. For frame t the filter's Filter(t, *this, out)
//   is called once frames t - reach .. t + reach are analysed; Spectrum(u, channel)
//   then gives any of them (frames outside the signal are zero spectra). The filter
//   writes one spectrum per output channel (bins 0 .. N/2, complex), which is
//   inverse transformed, windowed and added into that output, so that output sample
//   n answers input sample n and the outputs are as long as the input.
// - Range: a frame whose input peaks above 2^40 is analysed scaled down by 2^-e
//   (Exponent(u) = e, a power of two, so exact; 0 for every other frame) so that
//   its spectra and their powers stay finite; the filter writes its spectrum at
//   frame t's scale, and the synthesis scales back up, saturating the output at
//   the largest float. Any finite input gives finite output.
// - Streaming: Push hands the sink each output sample once it is final, in order,
//   with the input sample it answers: about reach + 4 hops after that input was
//   pushed (Finish hands on the rest). The output bits are Run's, whatever the
//   sizes of the pieces.
// - Memory: everything is allocated by the constructor (the ring of 2*reach + 1
//   frames per channel, the streaming input of reach*hop + N samples and output of
//   N samples per channel, and the transform buffers); Run, Start, Push and Finish
//   allocate nothing.
// - Deterministic: the same input gives the same output bits.
#pragma once

#include <complex>
#include <cstdint>
#include <vector>

namespace quellar {

class tOfflineSpectra;

// What the frames are handed to. `out` holds one spectrum of Bins() values per output channel.
class IOfflineFrameFilter {
 public:
  virtual ~IOfflineFrameFilter() = default;
  virtual void Filter(int64_t frame, const tOfflineSpectra& spectra, std::complex<float>* const* out) = 0;
};

// Where a streaming run's output goes: samples at .. at + count - 1 of every output
// channel, out[outputChannels], with the same samples of the input, in[inputChannels].
// Returning false stops the run.
class IOfflineSink {
 public:
  virtual ~IOfflineSink() = default;
  virtual bool Take(int64_t at, const float* const* in, const float* const* out, int64_t count) = 0;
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

  // Frame u's spectrum of one input channel, scaled by 2^-Exponent(u); u must lie
  // within reach of the frame being filtered.
  const std::complex<float>* Spectrum(int64_t u, int channel) const;
  int Exponent(int64_t u) const;

  // in[inputChannels], out[outputChannels], each `samples` long; the outputs are
  // overwritten. `progress`, when given, hears the input samples consumed so far
  // (every 64 frames and at the end).
  void Run(const float* const* in, int64_t samples, float* const* out, IOfflineFrameFilter& filter,
           void (*progress)(void* context, int64_t done) = nullptr, void* context = nullptr);

  // A streamed signal: Start, then Push its samples (in[inputChannels], `count` each)
  // in pieces of any size, then Finish. Push and Finish return false once the sink
  // has refused a piece. The filter and the sink must outlive the run.
  void Start(IOfflineFrameFilter& filter, IOfflineSink& sink);
  bool Push(const float* const* in, int64_t count);
  bool Finish();

 private:
  int64_t FrameStart(int64_t frame) const { return frame * Hop() - (n_ - Hop()); }
  int64_t Slot(int64_t frame) const { return ((frame % slots_) + slots_) % slots_; }
  // Frame `frame` of a signal of `samples` samples, whose first sample is at
  // in[ch][offset] (the frame's samples outside the signal read as zeros).
  void Analyse(const float* const* in, int64_t offset, int64_t samples, int64_t frame);
  // The filter's spectrum for one output channel into buffer_, as time samples.
  void Synthesise(int channel);
  // buffer_[from .. to) windowed, scaled back by 2^exponent and added into out[from .. to).
  void AddFrame(float* out, int64_t from, int64_t to, int exponent) const;
  bool Step();

  int n_;
  int inputs_;
  int outputs_;
  int reach_;
  int slots_;
  std::vector<float> window_;
  std::vector<float> buffer_;                             // N + 2 floats
  std::vector<std::vector<std::complex<float>>> ring_;    // [slot * inputs + channel][bin]
  std::vector<int> exponents_;                            // [slot]
  std::vector<std::vector<std::complex<float>>> result_;  // [output channel][bin]
  std::vector<std::complex<float>*> resultPtrs_;
  // Streaming: the input from the next frame to filter's first sample on
  // (reach*hop + N samples per channel), and the output being added up (N samples).
  std::vector<std::vector<float>> history_, pending_;
  std::vector<const float*> historyPtrs_, takeIn_, takeOut_;
  IOfflineFrameFilter* filter_ = nullptr;
  IOfflineSink* sink_ = nullptr;
  int64_t next_ = 0;    // the next frame to filter
  int64_t pushed_ = 0;  // input samples so far
  int64_t total_ = -1;  // the signal's length, once finished
};

}  // namespace quellar
