#include "engine/block_pipeline.h"

#include <algorithm>
#include <cmath>

#include "engine/fft.h"
#include "engine/round_half_even.h"

namespace quellar {

namespace {

constexpr double kBaseFifoLength = 4915.2;

// Silence for a replacing call whose block failed, so the host does not play
// whatever its buffers held.
void SilenceOutputs(float** outputs, int32_t count) {
  if (!outputs || count <= 0) return;
  for (int ch = 0; ch < 2; ++ch)
    if (outputs[ch]) std::fill_n(outputs[ch], count, 0.0f);
}

}  // namespace

TBlockPipeline::TBlockPipeline(float sampleRate) {
  PrepareFFT(kMaxFrameLength);  // the FFT tables, built by the first pipeline of the process
  SetupForSampleRate(sampleRate);
  // Everything the audio thread needs, sized now: the FIFO, its two outputs and
  // the frame layout.
  fifoIn_.SetCapacity(fifoLength_);
  for (tSmartBuffer& output : output_) output.SetCapacity(fifoLength_);
  calculator_.Configure(fifoLength_, channel_.FrameLength(), channel_.Overlap());
}

int32_t TBlockPipeline::RateMultiplierFor(float sampleRate) {
  return sampleRate > 100000.0f ? 4 : sampleRate > 50000.0f ? 2 : 1;
}

void TBlockPipeline::SetupForSampleRate(float sampleRate) {
  rateMultiplier_ = RateMultiplierFor(sampleRate);
  fifoLength_ = RoundHalfEven(rateMultiplier_ * kBaseFifoLength);
  channel_.SetStereo(true);
  channel_.Resize(rateMultiplier_ * kBaseFrameLength);
}

void TBlockPipeline::Suspend() noexcept { restartRequested_.store(true, std::memory_order_release); }

void TBlockPipeline::Prime() {
  primed_ = true;
  job_.Cancel();
  fifoIn_.SetLength(0);
  for (tSmartBuffer& output : output_) {
    output.SetLength(fifoLength_);
    output.Clear();
  }
  filling_ = 0;
  nextFrame_ = 1;
  clock_ = 0;
}

void TBlockPipeline::ProcessBlock(float** inputs, float** outputs, int32_t sampleFrames, bool replacing,
                                  const tFrameSettings& settings, IFrameStage& stage) noexcept {
  if (busy_.test_and_set(std::memory_order_acquire)) {
    // Another call of this pipeline is running (a host calling from two threads):
    // this one is turned away, and must not leave the host's buffers playing.
    if (replacing) SilenceOutputs(outputs, sampleFrames);
    return;
  }
  try {
    if (restartRequested_.exchange(false, std::memory_order_acq_rel)) {
      primed_ = false;
      job_.Cancel();
      channel_.Clear();
      stage.Restart();
    }
    // A block longer than the block buffer goes through in pieces that fit it,
    // so that nothing grows on the audio thread; the output does not depend on
    // how the signal is cut into blocks.
    const int32_t piece = blockBuffer_.Capacity();
    int32_t done = 0;
    do {
      const int32_t n = std::min(sampleFrames - done, piece);
      const float* in[2] = {nullptr, nullptr};
      float* out[2] = {nullptr, nullptr};
      for (int c = 0; c < 2; ++c) {
        if (inputs && inputs[c]) in[c] = inputs[c] + done;
        if (outputs && outputs[c]) out[c] = outputs[c] + done;
      }
      ProcessPiece(in, outputs ? out : nullptr, n, replacing, settings, stage);
      done += n;
    } while (done < sampleFrames);
  } catch (...) {
    // Nothing here allocates or throws today; should a stage ever do so, the host hears silence.
    if (replacing) SilenceOutputs(outputs, sampleFrames);
  }
  busy_.clear(std::memory_order_release);
}

void TBlockPipeline::ProcessPiece(const float* const* inputs, float* const* outputs, int32_t sampleFrames,
                                  bool replacing, const tFrameSettings& settings, IFrameStage& stage) {
  blockBuffer_.ReadHostInputs(inputs, sampleFrames);
  if (!primed_) Prime();

  const int32_t blockLength = blockBuffer_.Length();
  for (int32_t s = 0;;) {
    RunEvents(settings, stage);
    if (s >= blockLength) break;
    const int32_t e = fifoIn_.Length();
    const int32_t d = std::min(blockLength - s, SamplesToNextEvent());
    fifoIn_.LoadFrom(blockBuffer_, s, d, e, true);
    output_[filling_].LoadFrom(blockBuffer_, s, d, e, false);
    // The input is copied; its place in the block takes the output.
    blockBuffer_.LoadFrom(output_[1 - filling_], e, d, s, false);
    s += d;
    clock_ += d;
  }
  EndJob(job_.PaceTo(clock_, stage));

  blockBuffer_.WriteHostOutputs(outputs, replacing, sampleFrames);
}

void TBlockPipeline::RunEvents(const tFrameSettings& settings, IFrameStage& stage) {
  const int32_t L = fifoLength_;
  for (;;) {
    const int32_t e = fifoIn_.Length();
    // The output about to be read must be complete.
    if (job_.Active() && job_.Output() == &output_[1 - filling_] && job_.OutputStart() <= e) {
      EndJob(job_.Finish(stage));
      continue;
    }
    if (nextFrame_ <= calculator_.FrameCount() && e == TChannel::FrameEnd(calculator_, nextFrame_)) {
      // The previous frame first, should it still run; if it fails, it ends this buffer.
      EndJob(job_.Finish(stage));
      if (nextFrame_ > calculator_.FrameCount()) continue;
      // The frame's output is read from the moment the next buffer has filled up
      // to the frame's first output position.
      const int64_t deadline = clock_ - e + L + channel_.OutputStart(calculator_, nextFrame_);
      job_.Start(channel_, calculator_, nextFrame_, fifoIn_, output_[filling_], settings, stage, clock_, deadline);
      ++nextFrame_;
      continue;
    }
    if (e == L) {
      filling_ = 1 - filling_;
      fifoIn_.SetLength(0);
      nextFrame_ = 1;
      continue;
    }
    return;
  }
}

int32_t TBlockPipeline::SamplesToNextEvent() const {
  const int32_t e = fifoIn_.Length();
  int32_t next = fifoLength_;
  if (nextFrame_ <= calculator_.FrameCount()) next = std::min(next, TChannel::FrameEnd(calculator_, nextFrame_));
  if (job_.Active() && job_.Output() == &output_[1 - filling_]) next = std::min(next, job_.OutputStart());
  return next - e;
}

// A failed frame ends its FIFO buffer: the frames after it do not start, and
// what no frame has written goes out as it came in.
void TBlockPipeline::EndJob(bool ok) {
  if (!ok && job_.Output() == &output_[filling_]) nextFrame_ = calculator_.FrameCount() + 1;
}

}  // namespace quellar
