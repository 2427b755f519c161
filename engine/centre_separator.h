// Offline centre separation: splits a stereo signal, held in memory or streamed
// through, into its centre (what is equal in level and phase in both channels) and the rest, with
// look-ahead and more arithmetic than the real-time centre processor can afford.
//
// Method, per frequency bin of short-time spectra (offline_stft.h):
// - Cancellation. The sum S = L + R holds twice the centre plus the sides' sum;
//   the difference D = L - R holds no centre at all. Over a small neighbourhood of
//   frames and bins, the part of S that D predicts, h = <S D*> / (<|D|^2> + r <|S|^2>),
//   is side sound panned anywhere but the centre (a panned instrument sharing the
//   voice's bins cancels, rather than failing or passing the bin whole). First
//   estimate of the centre: C1 = (S - h D) / 2.
// - Second pass. The powers of C1 and of each channel's rest, |L - C1|^2 and
//   |R - C1|^2, give a ratio mask per channel, (Pc / (Pc + Prest))^p, applied to the
//   input. The two are averaged over different neighbourhoods: the centre's across a
//   few bins of its own frame (a voice changes from frame to frame), the rests' across
//   many frames of their own bin (accompaniment holds its level for longer), so that
//   the mask follows the voice closely while the rest's estimate stays steady. The
//   exponent trades the part's loss against the other's leakage.
// - Band: bins outside lowHz .. highHz are never centre (as in the plug-in, whose
//   bass and treble cut-offs bound the bins it judges).
//
// Contract:
// - Input: two channels. A mono signal is passed as both: it is then all centre.
// - Output: the centre, two channels, each as long as the input and aligned with
//   it sample for sample. The side is the input minus the centre.
// - Scaling: none. A signal equal in both channels comes out (within float rounding)
//   whole as centre; one in one channel only, or out of phase, comes out as side.
// - Range: frames too loud for float powers are judged at a common power-of-two
//   scale (offline_stft.h), so that any finite input gives a finite centre; input
//   peaking below 2^40 is untouched by this, bit for bit.
// - Streaming: Start, Push, Finish give Separate's output bits, handed to the sink
//   (offline_stft.h) as it becomes final, about 17 hops (17 * N/4 samples) after
//   the input it answers, with that input.
// - Memory: the constructor allocates every buffer (a few MB, whatever the length:
//   rings of 2 * 13 + 1 frames); Separate, Start, Push and Finish allocate nothing.
// - Deterministic: the same input gives the same output bits, in any run.
#pragma once

#include <complex>
#include <cstdint>
#include <vector>

#include "engine/offline_stft.h"

namespace quellar {

// The neighbourhoods and constants of the method, as measured best on mixes of
// recordings (docs/high-quality-mode.md); the scoring tool tries others.
struct tSeparatorShape {
  int frameLength = 4096;
  int cancelFrames = 1;  // half-widths of the cancellation's neighbourhood
  int cancelBins = 1;
  int centreFrames = 0;  // of the second pass's average of the centre's power
  int centreBins = 2;
  int restFrames = 12;  // and of the rests'
  int restBins = 0;
  float exponent = 2.5f;     // p above
  float regularise = 0.01f;  // r above
};

// The frame length for a sample rate: 4096 up to 50 kHz, doubled above, again above
// 100 kHz, so that a frame spans the same time (as the plug-in's do).
int SeparatorFrameLength(float sampleRate);

class tCentreSeparator final : private IOfflineFrameFilter {
 public:
  // The default shape at the rate's frame length.
  explicit tCentreSeparator(float sampleRate);
  tCentreSeparator(float sampleRate, const tSeparatorShape& shape);

  // Bins below lowHz or above highHz are left out of the centre (default: none).
  void SetBand(float lowHz, float highHz);

  using tProgress = void (*)(void* context, int64_t done);

  // in[2] and centre[2], `samples` long. `progress` hears the samples done so far.
  void Separate(const float* const* in, int64_t samples, float* const* centre, tProgress progress = nullptr,
                void* context = nullptr);

  // The same, streamed: in[2], `samples` per Push; the sink takes the centre with
  // the input. Push and Finish return false once the sink has refused a piece.
  void Start(IOfflineSink& sink);
  bool Push(const float* const* in, int64_t samples) { return spectra_.Push(in, samples); }
  bool Finish() { return spectra_.Finish(); }

  int FrameLength() const { return shape_.frameLength; }
  // Frames of look-ahead (and look-back) the separator reads around each frame.
  int Reach() const { return reach_; }

  // For a caller that runs its own spectra (with at least Reach() frames of reach
  // around each frame it asks for): Restart, then Shares for frames 0, 1, 2, ... in
  // order. Shares writes, per bin, the centre's share of each channel's power,
  // Pc / (Pc + Prest) in 0 .. 1, before the exponent and the band.
  void Restart();
  void Shares(int64_t frame, const tOfflineSpectra& spectra, float* left, float* right);

 private:
  void Filter(int64_t frame, const tOfflineSpectra& spectra, std::complex<float>* const* out) override;
  // Frame u's statistics and first estimate with its spectra scaled by
  // 2^(Exponent(u) - scale): every frame of a neighbourhood at the same scale.
  void Stats(int64_t u, int scale, const tOfflineSpectra& spectra);
  void Cancel(int64_t u, int scale, const tOfflineSpectra& spectra);

  tSeparatorShape shape_;
  float sampleRate_;
  int bins_;
  int reach_;
  int lowBin_ = 0;
  int highBin_;
  tOfflineSpectra spectra_;
  // Per frame and bin, over a ring: <S D*>, |D|^2 and |S|^2.
  struct tStats {
    std::vector<std::complex<float>> sd;
    std::vector<float> dd, ss;
    int scale = 0;
  };
  std::vector<tStats> stats_;
  int64_t statsDone_ = 0;
  // The first estimate of the centre per frame over a ring: its power and the rests'.
  int estimateReach_;
  struct tEstimate {
    std::vector<float> pc, pl, pr;
    int scale = 0;
  };
  std::vector<tEstimate> estimates_;
  int64_t estimatesDone_ = 0;
  std::vector<float> rowA_, rowB_, rowC_, rowD_, shareL_, shareR_;
  std::vector<std::complex<float>> rowSd_, scratch_;
};

}  // namespace quellar
