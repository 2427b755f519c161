// Offline voice separation: the centre separator's estimate (centre_separator.h)
// and the spectra of both channels, judged per frame by a trained network
// (voice_net.h) that says how much of each bin is voice (voice_features.h).
//
// Contract:
// - Input: two channels (a mono signal passed as both). Output: the voice, two
//   channels, each as long as the input and aligned with it sample for sample;
//   the rest is the input minus the voice. One mask per bin serves both channels.
// - Look-ahead: the separator's reach plus the network's, in frames of a quarter
//   frame length; the spectra ring holds twice that plus one frame.
// - Streaming: Start, Push, Finish, as the centre separator's; the output bits do
//   not depend on the sizes of the pieces pushed.
// - Band: bins below lowHz or above highHz are never voice (SetBand).
// - Memory: everything is allocated by the constructor (a few MB); Push and Finish
//   allocate nothing. Deterministic.
// - The model must outlive the separator; it is read, never changed.
#pragma once

#include <complex>
#include <cstdint>
#include <vector>

#include "engine/offline_stft.h"
#include "engine/voice_frame_analysis.h"
#include "engine/voice_net.h"

namespace quellar {

class tVoiceSeparator final : private IOfflineFrameFilter {
 public:
  tVoiceSeparator(float sampleRate, const tVoiceNet& model);

  void SetBand(float lowHz, float highHz);
  void Start(IOfflineSink& sink);
  bool Push(const float* const* in, int64_t samples) { return spectra_.Push(in, samples); }
  bool Finish() { return spectra_.Finish(); }
  int FrameLength() const { return spectra_.FrameLength(); }

 private:
  void Filter(int64_t frame, const tOfflineSpectra& spectra, std::complex<float>* const* out) override;
  // Analyses the next frame and hands its features to the network.
  void Feed(const tOfflineSpectra& spectra);

  float sampleRate_;
  tVoiceNet net_;
  tVoiceFrameAnalysis analysis_;
  tOfflineSpectra spectra_;
  int lowBin_ = 0;
  int highBin_;
  int64_t fed_ = 0;
  std::vector<float> inputs_, mask_;
  // The cues of the frames fed but not yet filtered, over a ring of reach + 1.
  std::vector<std::vector<float>> zs_, zr_, zp_;
};

}  // namespace quellar
