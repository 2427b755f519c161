// TFrameJob: the work of one frame, from its fresh input to its samples in the
// output buffer, cut into steps so that it can be spread over host calls.
//
// Contract:
// - Start loads frame k of the input buffer into the channel at once (the
//   input must hold the frame's samples, see TChannel::FrameEnd) and plans the
//   rest: the forward transforms of the left and the right channel, the stage's
//   slices, the inverse transforms, and the scaling by the settings' outputGain
//   with the store into the output buffer. The settings are copied: every step
//   of the frame uses the snapshot it started with.
// - The steps run in that order, whichever call they run in, so the result is
//   bit for bit that of doing the whole frame at once.
// - Times are counts of input samples on the owner's clock. PaceTo(now) runs the
//   steps that an even spread between the start and the deadline has due by now;
//   at the deadline every step is due. Finish runs all that are left.
// - The stage is the caller's for each call: the steps of a frame run on the
//   stage handed to the call they run in (the owner hands the same one every
//   time), so the job never holds on to a stage that may be gone.
// - A stage that throws ends the job: Step, PaceTo and Finish return false, the
//   output buffer keeps what it held, and the job is no longer Active.
// - Nothing here allocates, locks or throws.
#pragma once

#include <cstdint>

#include "engine/buffer_calculator.h"
#include "engine/channel.h"
#include "engine/frame_settings.h"
#include "engine/frame_stage.h"
#include "engine/smart_buffer.h"

namespace quellar {

class TFrameJob {
 public:
  void Start(TChannel& channel, const tBufferCalculator& calculator, int32_t k, const tSmartBuffer& input,
             tSmartBuffer& output, const tFrameSettings& settings, const IFrameStage& stage, int64_t now,
             int64_t deadline) noexcept;
  void Cancel() noexcept { active_ = false; }

  bool Step(IFrameStage& stage) noexcept;
  bool PaceTo(int64_t now, IFrameStage& stage) noexcept;
  bool Finish(IFrameStage& stage) noexcept;

  bool Active() const { return active_; }
  const tSmartBuffer* Output() const { return output_; }
  int32_t OutputStart() const { return outputStart_; }
  int StepCount() const { return stepCount_; }
  int StepsDone() const { return step_; }

 private:
  TChannel* channel_ = nullptr;
  const tBufferCalculator* calculator_ = nullptr;
  tSmartBuffer* output_ = nullptr;
  tFrameSettings settings_;
  int32_t k_ = 0;
  int32_t outputStart_ = 0;
  int slices_ = 0;
  int stepCount_ = 0;
  int step_ = 0;
  int64_t start_ = 0;
  int64_t deadline_ = 0;
  bool active_ = false;
};

}  // namespace quellar
