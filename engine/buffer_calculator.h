// tBufferCalculator: the frame layout of one buffer of L samples cut into frames
// of N samples, where the first frame of a buffer reaches P samples back into the
// previous buffer and every frame nominally brings N - P fresh samples.
//
// For frame k = 1 ... FrameCount() (entry 0 of the arrays is unused):
//   FrameStart[k]  buffer position of frame k's first fresh sample
//   FreshCount[k]  number of fresh samples (the last frame's end exactly at L)
//   TailStart[k]   buffer position where the carry into frame k + 1 starts
//                  (for the last frame: the carry into the next buffer)
//   TailLength[k]  number of carried samples
// Frame k holds positions TailStart[k-1] ... TailStart[k-1] + N - 1, with
// TailStart[0] standing for -P.
//
// The layout is cached: Configure recomputes it only when L, N or P change, and
// allocates only when the frame count outgrows the arrays (steps of 20 entries).
// A layout that cannot be built (N - P <= 0, negative sizes) makes Configure
// return false and leaves the previous layout in place; nothing here throws an
// error of its own. A constructor handed such a layout keeps the default one.
#pragma once

#include <cstdint>

#include "engine/int_arr.h"

namespace quellar {

class tBufferCalculator {
 public:
  tBufferCalculator();  // the default layout: L = 200, N = 128, P = 32
  // The given layout, or the default one when it cannot be built.
  tBufferCalculator(int32_t bufferLength, int32_t frameLength, int32_t overlap);

  // True when the layout for these values is in place (also when it already
  // was); false, with the previous layout kept, when it cannot be built.
  bool Configure(int32_t bufferLength, int32_t frameLength, int32_t overlap);
  void Grow();

  int32_t BufferLength() const { return bufferLength_; }
  int32_t FrameLength() const { return frameLength_; }
  int32_t Overlap() const { return overlap_; }
  int32_t FrameCount() const { return frameCount_; }
  int32_t ArrayCapacity() const { return arrayCapacity_; }
  const tIntArr& FrameStart() const { return frameStart_; }
  const tIntArr& FreshCount() const { return freshCount_; }
  const tIntArr& TailStart() const { return tailStart_; }
  const tIntArr& TailLength() const { return tailLength_; }

 private:
  void ClipTail(int32_t i);

  int32_t bufferLength_ = 0;
  int32_t frameLength_ = 0;
  int32_t overlap_ = 0;
  int32_t frameCount_ = 0;
  int32_t arrayCapacity_ = 0;
  tIntArr frameStart_;
  tIntArr freshCount_;
  tIntArr tailStart_;
  tIntArr tailLength_;
};

}  // namespace quellar
