// TBlockPipeline: host blocks of any length in, the processed signal out with a
// fixed delay.
//
// Contract:
// - Each block is copied, appended to a FIFO of FifoLength() = L samples and
//   replaced by the processed previous FIFO buffer at the same positions. Each
//   FIFO buffer is cut into overlapping frames of FrameLength() = N samples; a
//   frame transforms each channel, hands the spectra and the settings to the
//   stage, transforms back, scales by the settings' outputGain and crossfades
//   into place in the buffer's output.
// - Spread work: a frame starts in the call in which its last fresh sample
//   arrives, with that call's settings, and must be done before its first output
//   sample is read, a window of L - N + P samples at every rate (2355 at 44.1
//   kHz). Its steps (see frame_job.h) are spread evenly over the calls of that
//   window, so no call carries more than a slice of a frame. A block that spans a
//   whole window does the frame's work inside itself. Frames run one after the
//   other in the same order at every block size, so the output is bit for bit
//   the same for every way of cutting the signal into blocks.
// - Latency: PathDelay() = L + P - R samples (6195 at 44.1 kHz creation rate):
//   L from the FIFO, P - R from the frame alignment. The first L output samples
//   after creation or Suspend are silence.
// - replacing overwrites the outputs, otherwise the output is added to them. A
//   null inputs[1] makes the block mono (both outputs get the one channel); a
//   null outputs[1] is skipped. Inputs and outputs may be the same arrays.
// - Real-time: after construction nothing is allocated, whatever the block's
//   length (a block longer than the block buffer goes through in pieces) and
//   however the host switches between mono and stereo input; no locks, no
//   blocking.
// - The stage: hand the same one with every block. The steps of a frame run on
//   the stage of the call they run in.
// - ProcessBlock never throws. A call that arrives while another block of the
//   same pipeline runs returns at once: silence in its outputs when replacing,
//   the outputs untouched when accumulating. A stage
//   that throws ends its FIFO buffer silently (stretches no frame has written
//   yet go out unprocessed, delayed by L).
// - Suspend may come from any thread at any time; it only raises a flag, which
//   the next block consumes before it touches the FIFO: the FIFO, the frames in
//   flight and the stage (IFrameStage::Restart) start over, and from there the
//   output is that of a new pipeline and stage.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/buffer_calculator.h"
#include "engine/channel.h"
#include "engine/frame_job.h"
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
  const TFrameJob& Job() const { return job_; }

 private:
  void SetupForSampleRate(float sampleRate);
  void Prime();
  // A block of at most the block buffer's capacity.
  void ProcessPiece(const float* const* inputs, float* const* outputs, int32_t sampleFrames, bool replacing,
                    const tFrameSettings& settings, IFrameStage& stage);
  // Starts the frames whose input is complete, finishes the frame whose output
  // is about to be read and turns the FIFO over when it is full.
  void RunEvents(const tFrameSettings& settings, IFrameStage& stage);
  // How many samples the FIFO can take before the next event.
  int32_t SamplesToNextEvent() const;
  void EndJob(bool ok);

  tBufferCalculator calculator_;
  TChannel channel_{0.375f, 0.0625f, kBaseFrameLength};
  TFrameJob job_;
  tSmartBuffer blockBuffer_{true, 8192};
  tSmartBuffer fifoIn_{true, 4915};  // the input of the buffer being filled
  // output_[filling_] gets the filling buffer's input, then its frames over it;
  // the other one is read out (and may still take the last frame of its buffer
  // ahead of the reading position).
  tSmartBuffer output_[2] = {tSmartBuffer(true, 4915), tSmartBuffer(true, 4915)};
  int filling_ = 0;
  int32_t nextFrame_ = 1;  // the next frame of the filling buffer to start
  int64_t clock_ = 0;      // input samples since the FIFO was primed
  std::atomic_flag busy_;  // clear at construction (C++20)
  std::atomic<bool> restartRequested_{false};
  bool primed_ = false;
  int32_t rateMultiplier_ = 1;
  int32_t fifoLength_ = 4915;
};

}  // namespace quellar
