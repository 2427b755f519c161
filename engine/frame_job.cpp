/*
 * Cuts the work on one frame into numbered steps that can be spread over several calls. Start
 * loads the samples and fixes the step count, Step performs the next one, and PaceTo and Finish
 * repeat Step. The steps work in place on the channel's frame, so nothing else may change it until
 * the job ends.
 */
#include "engine/frame_job.h"

#include "engine/fft.h"

namespace quellar {

namespace {
// Forward transforms, stage slices, inverse transforms, scale and store.
constexpr int kTransformSteps = 2;
constexpr int kStoreSteps = 1;
}  // namespace

void TFrameJob::Start(TChannel& channel, const tBufferCalculator& calculator, int32_t k, const tSmartBuffer& input,
                      tSmartBuffer& output, const tFrameSettings& settings, const IFrameStage& stage, int64_t now,
                      int64_t deadline) noexcept {
  // Only addresses are kept, so the channel, calculator and output must outlive the job.
  channel_ = &channel;
  calculator_ = &calculator;
  output_ = &output;
  settings_ = settings;
  k_ = k;
  outputStart_ = channel.OutputStart(calculator, k);
  channel.LoadFrame(calculator, k, input);
  slices_ = 1;  // also for a stage that cannot tell
  try {
    slices_ = stage.SliceCount(channel.FrameLength(), settings_);
  } catch (...) {
    slices_ = 1;
  }
  if (slices_ < 1) slices_ = 1;
  stepCount_ = 2 * kTransformSteps + slices_ + kStoreSteps;
  step_ = 0;
  start_ = now;
  deadline_ = deadline;
  active_ = true;
}

bool TFrameJob::Step(IFrameStage& stage) noexcept {
  if (!active_) return true;
  const int32_t N = channel_->FrameLength();
  tSmartBuffer& frame = channel_->Frame();
  float* const channels[2] = {frame.Data(0), frame.Data(1)};
  const int i = step_++;
  // With one slice, steps 0 and 1 transform forward, 2 is the slice, 3 and 4 transform back and 5
  // stores.
  const int inverseFrom = kTransformSteps + slices_;
  if (i < kTransformSteps) {
    RealFFT(channels[i], N / 2, +1);
  } else if (i < inverseFrom) {
    try {
      stage.ProcessSlice(i - kTransformSteps, channels[0], channels[1], N, settings_);
    } catch (...) {
      // A failing stage: the rest of this frame is dropped, its output stays as it was.
      active_ = false;
      return false;
    }
  } else if (i < inverseFrom + kTransformSteps) {
    RealFFT(channels[i - inverseFrom], N / 2, -1);
  } else {
    channel_->Scale(settings_.outputGain);
    channel_->StoreFrame(*calculator_, k_, *output_);
    active_ = false;
  }
  return true;
}

bool TFrameJob::PaceTo(int64_t now, IFrameStage& stage) noexcept {
  if (!active_) return true;
  int due = stepCount_;
  const int64_t span = deadline_ - start_;
  if (now < deadline_ && span > 0) {
    const int64_t elapsed = now > start_ ? now - start_ : 0;
    // Rounds up, so a step is due once its share of the span begins: 6 steps over 100 samples give
    // 1 at elapsed 1 and 3 at 50.
    due = static_cast<int>((static_cast<int64_t>(stepCount_) * elapsed + span - 1) / span);
  }
  while (active_ && step_ < due)
    if (!Step(stage)) return false;
  return true;
}

bool TFrameJob::Finish(IFrameStage& stage) noexcept {
  // Terminates because the last step and a failing stage both clear active_.
  while (active_)
    if (!Step(stage)) return false;
  return true;
}

}  // namespace quellar
