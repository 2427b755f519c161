// TAudioEngine: the audio path of one plug-in instance, the block pipeline and
// its frame stage (the centre processor with the lifter).
//
// Contract: as TBlockPipeline (block_pipeline.h), with the engine's own stage.
// Settings come in physical units, one snapshot per host block; the engine never
// calls out. Everything the audio thread needs is sized at construction for the
// rate given then, so Process allocates nothing for blocks up to 8192 samples.
#pragma once

#include <cstdint>

#include "engine/block_pipeline.h"
#include "engine/centre_processor.h"

namespace quellar {

class TAudioEngine {
 public:
  explicit TAudioEngine(float sampleRate) : pipeline_(sampleRate) { spectra_.ReserveLifter(kMaxFrameLength); }
  TAudioEngine(const TAudioEngine&) = delete;
  TAudioEngine& operator=(const TAudioEngine&) = delete;

  void Process(float** inputs, float** outputs, int32_t sampleFrames, bool replacing,
               const tFrameSettings& settings) noexcept {
    pipeline_.ProcessBlock(inputs, outputs, sampleFrames, replacing, settings, spectra_);
  }
  void Suspend() noexcept { pipeline_.Suspend(); }

  int PathDelay() const { return pipeline_.PathDelay(); }
  const TBlockPipeline& Pipeline() const { return pipeline_; }
  const TCentreProcessor& Spectra() const { return spectra_; }

 private:
  TBlockPipeline pipeline_;
  TCentreProcessor spectra_;
};

}  // namespace quellar
