// TBlockPipeline: host blocks of any length in, the processed signal out with a
// fixed delay.
//
// Contract:
// - Each block is copied, appended to a FIFO of FifoLength() = L samples and
//   replaced by the processed previous FIFO buffer at the same positions. When L
//   samples have gathered, ProcessFifo cuts them into overlapping frames of
//   FrameLength() = N samples, transforms each channel, hands the spectra and the
//   block's settings to the stage, transforms back, scales by the settings'
//   outputGain and crossfades the frames into place.
// - Latency: PathDelay() = L + P - R samples (6195 at 44.1 kHz creation rate):
//   L from the FIFO, P - R from the frame alignment. The first L output samples
//   after creation or Suspend are silence.
// - replacing overwrites the outputs, otherwise the output is added to them. A
//   null inputs[1] makes the block mono (both outputs get the one channel); a
//   null outputs[1] is skipped. Inputs and outputs may be the same arrays.
// - Real-time: after construction nothing is allocated unless a block is longer
//   than the block buffer (8192 at first) or the host switches between mono and
//   stereo input; no locks, no blocking. Work comes in
//   bursts: the call in which the FIFO fills processes the whole FIFO buffer.
// - ProcessBlock never throws. A call that arrives while another block of the
//   same pipeline runs returns at once and leaves its outputs untouched. An
//   error inside one FIFO buffer ends that buffer silently (stretches no frame
//   has written yet go out unprocessed, delayed by L).
// - Suspend may come from any thread at any time; it only raises a flag, which
//   the next block consumes before it touches the FIFO.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/buffer_calculator.h"
#include "engine/channel.h"
#include "engine/frame_length.h"
#include "engine/frame_settings.h"
#include "engine/frame_stage.h"
#include "engine/smart_buffer.h"

namespace quellar {

class TBlockPipeline {
 public:
  // sampleRate fixes the rate multiplier (1, 2 or 4) and with it every size, for
  // the pipeline's life; a new rate with another multiplier needs a new pipeline.
  explicit TBlockPipeline(float sampleRate);
  static int32_t RateMultiplierFor(float sampleRate);
  TBlockPipeline(const TBlockPipeline&) = delete;
  TBlockPipeline& operator=(const TBlockPipeline&) = delete;

  void ProcessBlock(float** inputs, float** outputs, int32_t sampleFrames, bool replacing,
                    const tFrameSettings& settings, IFrameStage& stage) noexcept;
  void Suspend() noexcept;

  int FifoLength() const { return fifoLength_; }
  int FrameLength() const { return channel_.FrameLength(); }
  int PathDelay() const { return fifoLength_ + channel_.Overlap() - channel_.RampLength(); }
  int RateMultiplier() const { return rateMultiplier_; }

  // Read-only views of the state, for tests and diagnostics.
  bool Primed() const { return primed_; }
  const tBufferCalculator& FrameCalculator() const { return calculator_; }
  const TChannel& Channel() const { return channel_; }
  const tSmartBuffer& BlockBuffer() const { return blockBuffer_; }
  const tSmartBuffer& FifoIn() const { return fifoIn_; }
  const tSmartBuffer& FifoOut() const { return fifoOut_; }

 private:
  void SetupForSampleRate(float sampleRate);
  void Prime();
  void ProcessFifo(tSmartBuffer& buffer, const tFrameSettings& settings, IFrameStage& stage) noexcept;

  tBufferCalculator calculator_;
  TChannel channel_{0.375f, 0.0625f, kBaseFrameLength};
  tSmartBuffer blockBuffer_{true, 8192};
  tSmartBuffer fifoIn_{true, 4915};
  tSmartBuffer fifoOut_{true, 4915};
  std::atomic_flag busy_;  // clear at construction (C++20)
  std::atomic<bool> restartRequested_{false};
  bool primed_ = false;
  int32_t rateMultiplier_ = 1;
  int32_t fifoLength_ = 4915;
};

}  // namespace quellar
