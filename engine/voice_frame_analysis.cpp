/*
 * Chains the centre separator and the feature tables for one frame, handing the shares over in two
 * member buffers.
 */
#include "engine/voice_frame_analysis.h"

namespace quellar {

// The buffers are sized from features_, so it must stay declared before them.
tVoiceFrameAnalysis::tVoiceFrameAnalysis(float sampleRate, int frameLength)
    : separator_(sampleRate),
      features_(sampleRate, frameLength),
      shareL_(static_cast<size_t>(features_.Bins())),
      shareR_(static_cast<size_t>(features_.Bins())) {}

void tVoiceFrameAnalysis::Analyse(int64_t u, const tOfflineSpectra& spectra, float* inputs, float* zs, float* zr,
                                  float* zp) {
  separator_.Shares(u, spectra, shareL_.data(), shareR_.data());
  features_.Analyse(spectra.Spectrum(u, 0), spectra.Spectrum(u, 1), shareL_.data(), shareR_.data(), inputs, zs, zr,
                    zp);
}

}  // namespace quellar
