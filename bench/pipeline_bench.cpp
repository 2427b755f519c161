// ProcessBlock with a pass-through spectral stage: the burst (the call of 128
// samples in which the FIFO fills and a whole FIFO buffer is processed) and the
// average over steady blocks of 128 (mostly copies, one burst every 4915 samples).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/block_pipeline.h"
#include "engine/centre_processor.h"
#include "engine/frame_stage.h"
#include "platform/os/fpu_guard.h"
#include "shell/parameter_units.h"

namespace {

using quellar::IFrameStage;
using quellar::TBlockPipeline;

class tPassThroughStage : public IFrameStage {
 public:
  void ProcessSpectra(float*, float*, int, const quellar::tFrameSettings&) override {}
};

// The plug-in's snapshot at its defaults, the lifter switched as given.
quellar::tFrameSettings PluginSettings(bool lifter) {
  quellar::tParameterValues v;
  v[quellar::kEnableLifter] = lifter ? 1.0f : 0.0f;
  return quellar::FrameSettingsOf(v, 44100.0f);
}

constexpr int kBlock = 128;

struct tHostBlock {
  explicit tHostBlock(int n) : inL(n), inR(n), outL(n), outR(n) {
    std::mt19937 gen(1);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    for (int i = 0; i < n; ++i) {
      inL[i] = dist(gen);
      inR[i] = dist(gen);
    }
  }
  std::vector<float> inL, inR, outL, outR;
  float* inputs[2] = {inL.data(), inR.data()};
  float* outputs[2] = {outL.data(), outR.data()};
};

// The call of 128 samples in which the FIFO fills; the rest of the buffer is fed
// untimed before it.
void MeasureBurst(benchmark::State& state, const quellar::tFrameSettings& settings, IFrameStage& stage) {
  quellar::os::tFpuGuard fpu;
  TBlockPipeline pipeline(44100.0f);
  const int L = pipeline.FifoLength();
  tHostBlock fill(L - kBlock), block(kBlock);
  for (auto _ : state) {
    state.PauseTiming();
    pipeline.ProcessBlock(fill.inputs, fill.outputs, L - kBlock, true, settings, stage);
    state.ResumeTiming();
    pipeline.ProcessBlock(block.inputs, block.outputs, kBlock, true, settings, stage);
    benchmark::ClobberMemory();
  }
}

void BM_PipelineBurst(benchmark::State& state) {
  tPassThroughStage stage;
  MeasureBurst(state, PluginSettings(false), stage);
}
BENCHMARK(BM_PipelineBurst)->Unit(benchmark::kMicrosecond);

// The burst with the real centre processor, lifter off (0) and on (1). The
// budget of a 128-sample callback at 44.1 kHz is 2902 us.
void BM_PluginBurst(benchmark::State& state) {
  quellar::TCentreProcessor stage;
  stage.ReserveLifter(4096);
  MeasureBurst(state, PluginSettings(state.range(0) != 0), stage);
}
BENCHMARK(BM_PluginBurst)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PipelineSteady128(benchmark::State& state) {
  quellar::os::tFpuGuard fpu;
  TBlockPipeline pipeline(44100.0f);
  tPassThroughStage stage;
  const quellar::tFrameSettings settings = PluginSettings(false);
  tHostBlock block(kBlock);
  for (auto _ : state) {
    pipeline.ProcessBlock(block.inputs, block.outputs, kBlock, true, settings, stage);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_PipelineSteady128)->Unit(benchmark::kMicrosecond);

}  // namespace
