/*
 * Works out how overlapping frames cover a buffer. Configure walks the buffer once, filling entry
 * k and then the tail of entry k - 1, which depends on the fresh count just found. Grow widens the
 * four arrays together, so an index valid in one is valid in all.
 */
#include "engine/buffer_calculator.h"

namespace quellar {

namespace {
constexpr int32_t kDefaultBufferLength = 200, kDefaultFrameLength = 128, kDefaultOverlap = 32;
}  // namespace

tBufferCalculator::tBufferCalculator()
    : tBufferCalculator(kDefaultBufferLength, kDefaultFrameLength, kDefaultOverlap) {}

tBufferCalculator::tBufferCalculator(int32_t bufferLength, int32_t frameLength, int32_t overlap) {
  Grow();
  // The default first, so that a refused layout below leaves a usable one.
  Configure(kDefaultBufferLength, kDefaultFrameLength, kDefaultOverlap);
  Configure(bufferLength, frameLength, overlap);
}

void tBufferCalculator::Grow() {
  arrayCapacity_ += 20;
  frameStart_.SetCount(arrayCapacity_);
  freshCount_.SetCount(arrayCapacity_);
  tailStart_.SetCount(arrayCapacity_);
  tailLength_.SetCount(arrayCapacity_);
}

bool tBufferCalculator::Configure(int32_t bufferLength, int32_t frameLength, int32_t overlap) {
  if (bufferLength == bufferLength_ && frameLength == frameLength_ && overlap == overlap_) return true;
  // Without fresh samples per frame the layout would never reach the buffer's end.
  if (bufferLength < 0 || overlap < 0 || frameLength <= overlap) return false;
  bufferLength_ = bufferLength;
  frameLength_ = frameLength;
  overlap_ = overlap;

  const int32_t L = bufferLength, N = frameLength, P = overlap;
  frameCount_ = 0;
  int32_t pos = 0;
  do {
    const int32_t k = ++frameCount_;
    if (k >= arrayCapacity_ - 1) Grow();
    frameStart_[k] = pos;
    freshCount_[k] = N - P;
    const int32_t excess = frameStart_[k] + freshCount_[k] - L;
    if (excess > 0) freshCount_[k] -= excess;
    if (k > 1) {
      // A short last frame is filled up by a longer carry: with L = 200, N = 128, P = 32, frame 3
      // has 8 fresh samples from 192, so tail 2 is 120 samples from 72.
      tailLength_[k - 1] = N - freshCount_[k];
      tailStart_[k - 1] = frameStart_[k] - tailLength_[k - 1];
      ClipTail(k - 1);
    }
    pos += freshCount_[k];
  } while (pos < L - 1);

  const int32_t last = frameCount_;
  tailLength_[last] = P;
  tailStart_[last] = L - P;
  ClipTail(last);
  return true;
}

// Drops the part of a tail before position 0 and keeps its end: with L = 100, N = 128, P = 32,
// tail 1 goes from start -28, length 124 to start 0, length 96.
void tBufferCalculator::ClipTail(int32_t i) {
  if (tailStart_[i] < 0) {
    tailLength_[i] += tailStart_[i];
    tailStart_[i] = 0;
  }
}

}  // namespace quellar
