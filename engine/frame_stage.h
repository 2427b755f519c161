// What the block pipeline asks of the spectral processing, per FIFO buffer and
// per frame. Both calls come from the audio thread, inside ProcessBlock.
#pragma once

namespace quellar {

class IFrameStage {
 public:
  virtual ~IFrameStage() = default;
  // The normalised Gain parameter (0..1), read once per FIFO buffer.
  virtual float ReadGain() = 0;
  // Left and right packed half-spectra of one frame of N samples, changed in
  // place (each array holds at least N + 2 floats).
  virtual void ProcessSpectra(float* left, float* right, int N) = 0;
};

}  // namespace quellar
