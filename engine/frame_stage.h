// The spectral work of one frame, as the block pipeline sees it. The engine's
// own stage is the centre processor (with the lifter); tests put simpler ones in.
#pragma once

#include "engine/frame_settings.h"

namespace quellar {

class IFrameStage {
 public:
  virtual ~IFrameStage() = default;
  // Left and right packed half-spectra of one frame of N samples, changed in
  // place (each array holds at least N + 2 floats). Called on the audio thread;
  // an exception ends the FIFO buffer (see block_pipeline.h).
  virtual void ProcessSpectra(float* left, float* right, int N, const tFrameSettings& s) = 0;

  // The same work cut into slices, so that a caller can spread one frame over
  // several host calls: ProcessSlice(0) ... ProcessSlice(SliceCount - 1), in
  // order, on the same arrays, N and settings, with no other frame of this stage
  // in between, leave the arrays bit for bit as ProcessSpectra does. A stage that
  // is not cut is one slice.
  virtual int SliceCount(int /*N*/, const tFrameSettings& /*s*/) const { return 1; }
  virtual void ProcessSlice(int /*slice*/, float* left, float* right, int N, const tFrameSettings& s) {
    ProcessSpectra(left, right, N, s);
  }

  // The signal path restarts (a suspend): whatever a stage carries from frame to
  // frame goes back to how it was at construction. Called on the audio thread,
  // between frames.
  virtual void Restart() {}
};

}  // namespace quellar
