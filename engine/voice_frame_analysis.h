// The voice network's view of a stereo signal, frame by frame: the centre
// separator's shares (centre_separator.h) turned into features (voice_features.h).
// Frames are analysed in order from 0; the spectra must reach Reach() frames
// beyond the one asked for. Allocates only in the constructor.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/centre_separator.h"
#include "engine/offline_stft.h"
#include "engine/voice_features.h"

namespace quellar {

// The features of frames 0, 1, 2, ... of a stereo signal's spectra, in order.
class tVoiceFrameAnalysis {
 public:
  tVoiceFrameAnalysis(float sampleRate, int frameLength);
  // Frames the analysis reads beyond the one it is asked for (the separator's reach).
  int Reach() const { return separator_.Reach(); }
  int Bins() const { return features_.Bins(); }
  const tVoiceFeatures& Features() const { return features_; }
  void Restart() { separator_.Restart(); }
  // Frame u (the next in order) of channels 0 and 1 of `spectra`.
  void Analyse(int64_t u, const tOfflineSpectra& spectra, float* inputs, float* zs, float* zr, float* zp);

 private:
  tCentreSeparator separator_;
  tVoiceFeatures features_;
  std::vector<float> shareL_, shareR_;
};

}  // namespace quellar
