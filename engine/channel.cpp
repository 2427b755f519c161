/*
 * Cuts a signal into overlapping frames, tapers and rescales them, and joins them back into a
 * continuous output. LoadFrame fills frame_ from carry_ and the source, Scale adjusts the level,
 * and StoreFrame blends frame_ with prevTail_ before copying it out. carry_ and prevTail_ hold
 * state between frames, so frames go through in order from k = 1, each stored before the next is
 * loaded into the shared frame_.
 */
#include "engine/channel.h"

#include <algorithm>
#include <limits>

#include "engine/round_half_even.h"

namespace quellar {

namespace {

int ChannelCount(const tSmartBuffer& buffer) { return buffer.Stereo() ? 2 : 1; }

}  // namespace

TChannel::TChannel(float overlapFraction, float rampFraction, int32_t frameLength)
    : overlapFraction_(overlapFraction), rampFraction_(rampFraction) {
  frame_.Create(false, 8);
  carry_.Create(false, 8);
  prevTail_.Create(false, 8);
  Resize(frameLength);
}

void TChannel::Report(const char* text) {
  lastReport_.store(text, std::memory_order_relaxed);
  // Release: a reader that sees the new count also sees this text (or a later one).
  reportCount_.fetch_add(1, std::memory_order_release);
}

void TChannel::Resize(int32_t n) {
  // The upper limit leaves room for the n + 4 below without overflowing int32_t; a negative length
  // becomes 0.
  n = std::clamp<int32_t>(n, 0, std::numeric_limits<int32_t>::max() - 4);
  frameLength_ = n;
  overlap_ = std::max<int32_t>(0, RoundHalfEven(static_cast<double>(n) * overlapFraction_));
  rampLength_ = std::max<int32_t>(0, RoundHalfEven(static_cast<double>(n) * rampFraction_));
  frame_.SetCapacity(n + 4);
  carry_.SetCapacity(n);
  prevTail_.SetCapacity(n);
  frame_.SetLength(n + 2);
  carry_.SetLength(n);
  prevTail_.SetLength(n);
}

void TChannel::SetStereo(bool flag) {
  frame_.SetStereo(flag);
  carry_.SetStereo(flag);
  prevTail_.SetStereo(flag);
}

void TChannel::Clear() {
  frame_.Clear();
  carry_.Clear();
  prevTail_.Clear();
}

int32_t TChannel::FrameEnd(const tBufferCalculator& calculator, int32_t k) {
  return std::max(calculator.FrameStart()[k] + calculator.FreshCount()[k],
                  calculator.TailStart()[k] + calculator.TailLength()[k]);
}

// Frame 1 starts the output at 0; later frames start a full overlap past the start of the previous
// frame's tail.
int32_t TChannel::OutputStart(const tBufferCalculator& calculator, int32_t k) const {
  return (k == 1) ? 0 : calculator.TailStart()[k - 1] + overlap_;
}

void TChannel::LoadFrame(const tBufferCalculator& calculator, int32_t k, const tSmartBuffer& source) {
  const int32_t c = (k == 1) ? overlap_ : calculator.TailLength()[k - 1];
  if (c > frame_.Capacity()) Report("error 1");
  // The old carry must reach the frame before carry_ is refilled below. With c = 3 and 5 fresh
  // samples, the carry fills positions 0 to 2 and the fresh ones 3 to 7.
  frame_.LoadFrom(carry_, 0, c, 0, false);
  const int32_t fresh = calculator.FreshCount()[k];
  if (fresh + c > frame_.Capacity()) Report("error 2");
  frame_.LoadFrom(source, calculator.FrameStart()[k], fresh, c, false);
  carry_.LoadFrom(source, calculator.TailStart()[k], calculator.TailLength()[k], 0, false);
  EdgeRamp();
}

void TChannel::StoreFrame(const tBufferCalculator& calculator, int32_t k, tSmartBuffer& dest) {
  // Crossfade needs the previous frame's tail, so it runs before prevTail_ is overwritten. The new
  // tail, the last t samples, lands at index 0, where the next frame's sample i meets tail[i].
  Crossfade();
  const int32_t N = frameLength_;
  const int32_t t = calculator.TailLength()[k];
  if (frame_.Capacity() < N) Report("error 3");
  prevTail_.LoadFrom(frame_, N - t, t, 0, false);
  if (rampLength_ + N - overlap_ > frame_.Capacity()) Report("error 4");
  dest.LoadFrom(frame_, rampLength_, N - overlap_, OutputStart(calculator, k), false);
}

void TChannel::EdgeRamp() {
  const int32_t N = frameLength_, R = rampLength_, room = frame_.Capacity();
  const int channels = ChannelCount(frame_);
  bool headReported = false, tailReported = false;
  for (int32_t i = 0; i < R; ++i) {
    // R = 4 gives weights 0, 0.25, 0.5, 0.75 inwards from either end, so the outermost samples
    // become zero. With R = 0 the loop never divides.
    const float w = static_cast<float>(i) / static_cast<float>(R);
    const int32_t j = N - 1 - i;
    const bool headFits = i < room;
    const bool tailFits = j >= 0 && j < room;
    if (!headFits && !headReported) {
      Report("error 5");
      headReported = true;
    }
    if (!tailFits && !tailReported) {
      Report("error 6");
      tailReported = true;
    }
    for (int ch = 0; ch < channels; ++ch) {
      float* x = frame_.Data(ch);
      if (headFits) x[i] *= w;
      if (tailFits) x[j] *= w;
    }
  }
}

void TChannel::Scale(float gain) {
  const float x = gain / static_cast<float>(frameLength_ / 2);
  int32_t end = frameLength_;
  if (end > frame_.Capacity()) {
    Report("error 7");
    end = frame_.Capacity();
  }
  for (int ch = 0; ch < ChannelCount(frame_); ++ch) {
    float* s = frame_.Data(ch);
    for (int32_t i = 0; i < end; ++i) s[i] *= x;
  }
}

void TChannel::Crossfade() {
  const int32_t R = rampLength_;
  // D is positive whenever the loop below runs, because R < P - R means P - 2R > 0. With P = 8 and
  // R = 1, samples 1 to 6 get d = 0, 1/6 ... 5/6, and sample 7 is left wholly to this frame.
  const float D = static_cast<float>(overlap_ - 2 * R);
  int32_t end = overlap_ - R;  // one past the last blended sample
  const int32_t room = std::min(frame_.Capacity(), prevTail_.Capacity());
  if (end > room) {
    Report("error 8");
    end = room;
  }
  for (int ch = 0; ch < ChannelCount(frame_); ++ch) {
    float* x = frame_.Data(ch);
    const float* tail = prevTail_.Data(ch);
    for (int32_t i = R; i < end; ++i) {
      const float d = static_cast<float>(i - R) / D;
      x[i] = d * x[i] + (1.0f - d) * tail[i];
    }
  }
}

}  // namespace quellar
