// ProcessBlock in 128-sample calls: the costliest call while frames run (with a
// pass-through stage and with the centre processor) and the average call.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/block_pipeline.h"
#include "engine/centre_processor.h"
#include "engine/frame_stage.h"
#include "platform/os/fpu_guard.h"
#include "core/parameter_units.h"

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

// CPU time of this thread: a call's own cost, without the time it was preempted.
double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The costliest of the 128-sample calls that carry two FIFO buffers (four
// frames) through the pipeline: each iteration reports that one call's time.
void MeasureCostliestCall(benchmark::State& state, const quellar::tFrameSettings& settings, IFrameStage& stage) {
  quellar::os::tFpuGuard fpu;
  TBlockPipeline pipeline(44100.0f);
  const int calls = 2 * pipeline.FifoLength() / kBlock + 1;
  tHostBlock block(kBlock);
  for (int i = 0; i < 2 * calls; ++i)  // warm up: the FIFO primed, frames running
    pipeline.ProcessBlock(block.inputs, block.outputs, kBlock, true, settings, stage);
  for (auto _ : state) {
    double worst = 0.0;
    for (int i = 0; i < calls; ++i) {
      const double t0 = ThreadSeconds();
      pipeline.ProcessBlock(block.inputs, block.outputs, kBlock, true, settings, stage);
      worst = std::max(worst, ThreadSeconds() - t0);
    }
    state.SetIterationTime(worst);
  }
}

void BM_PipelineCostliestCall(benchmark::State& state) {
  tPassThroughStage stage;
  MeasureCostliestCall(state, PluginSettings(false), stage);
}
BENCHMARK(BM_PipelineCostliestCall)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same with the real centre processor, lifter off (0) and on (1). The
// budget of a 128-sample call at 44.1 kHz is 2902 us.
void BM_PluginCostliestCall(benchmark::State& state) {
  quellar::TCentreProcessor stage;
  stage.ReserveLifter(4096);
  MeasureCostliestCall(state, PluginSettings(state.range(0) != 0), stage);
}
BENCHMARK(BM_PluginCostliestCall)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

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
