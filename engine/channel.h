// TChannel: the frame buffers and frame operations of the block pipeline.
//
// Contract, with N the frame length, P = round(N * OverlapFraction) and
// R = round(N * RampFraction) (halves to even):
// - LoadFrame assembles frame k from the carry (the input samples before the
//   frame's fresh ones) and the fresh samples of the buffer, takes the carry for
//   the next frame from the buffer, and shapes both ends with linear ramps:
//   weights i / R for the first R samples and the mirror image for the last R (a
//   symmetric trapezoid, 1 in between). It reads the buffer only up to
//   FrameEnd(k), so frame k can be loaded as soon as that much input has arrived.
// - Scale multiplies all N samples of each channel by gain / (N / 2), undoing the
//   N / 2 that a forward plus inverse real FFT leave.
// - StoreFrame crossfades frame samples R ... P - R - 1 from the previous frame's
//   tail (weight 1 - d) into this frame (weight d = (i - R) / (P - 2R)), keeps
//   this frame's tail for the next crossfade and writes frame samples
//   R ... R + N - P - 1 into the buffer from OutputStart(k) on: every sample
//   comes out P - R positions later than it went in. Not an overlap-add; no ramp
//   reaches the output.
// - Frame has capacity N + 4 and length N + 2 (room for the unpacked Nyquist
//   bin); Carry and PrevTail hold N samples. Buffers grow only when N grows or
//   the channel count changes; frame operations allocate nothing. LoadFrame
//   reads input that StoreFrame must not have written: the two take different
//   buffers.
// - Consistency checks "error 1" ... "error 8" are counted by the channel itself
//   (ReportCount, LastReport) and the operation goes on, skipping only what
//   would fall outside the frame. Recording a report neither allocates nor
//   locks; the observers may be read from any thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/buffer_calculator.h"
#include "engine/smart_buffer.h"

namespace quellar {

class TChannel {
 public:
  TChannel(float overlapFraction, float rampFraction, int32_t frameLength);
  TChannel(const TChannel&) = delete;
  TChannel& operator=(const TChannel&) = delete;

  void Resize(int32_t n);
  void SetStereo(bool flag);
  void Clear();

  void LoadFrame(const tBufferCalculator& calculator, int32_t k, const tSmartBuffer& source);
  void StoreFrame(const tBufferCalculator& calculator, int32_t k, tSmartBuffer& dest);
  void Scale(float gain);
  void EdgeRamp();
  void Crossfade();

  // Buffer positions of frame k: one past the last sample LoadFrame reads (its
  // last fresh sample, or the end of the carry it takes), and the first sample
  // StoreFrame writes.
  static int32_t FrameEnd(const tBufferCalculator& calculator, int32_t k);
  int32_t OutputStart(const tBufferCalculator& calculator, int32_t k) const;

  float OverlapFraction() const { return overlapFraction_; }
  float RampFraction() const { return rampFraction_; }
  int32_t FrameLength() const { return frameLength_; }
  int32_t Overlap() const { return overlap_; }
  int32_t RampLength() const { return rampLength_; }

  // Consistency reports since construction, and the text of the latest one
  // ("error 1" ... "error 8"; nullptr before the first).
  int64_t ReportCount() const { return reportCount_.load(std::memory_order_acquire); }
  const char* LastReport() const { return lastReport_.load(std::memory_order_relaxed); }

  tSmartBuffer& Frame() { return frame_; }
  tSmartBuffer& Carry() { return carry_; }
  tSmartBuffer& PrevTail() { return prevTail_; }
  const tSmartBuffer& Frame() const { return frame_; }
  const tSmartBuffer& Carry() const { return carry_; }
  const tSmartBuffer& PrevTail() const { return prevTail_; }

 private:
  // text must stay valid for the channel's life (the callers pass literals).
  void Report(const char* text);

  float overlapFraction_;
  float rampFraction_;
  int32_t frameLength_ = 0;
  int32_t overlap_ = 0;
  int32_t rampLength_ = 0;
  tSmartBuffer frame_;
  tSmartBuffer carry_;
  tSmartBuffer prevTail_;
  std::atomic<int64_t> reportCount_{0};
  std::atomic<const char*> lastReport_{nullptr};
};

}  // namespace quellar
