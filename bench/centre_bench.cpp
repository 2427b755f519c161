// ProcessSpectra per frame at N = 4096 on noise spectra, lifter off and on.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/fft.h"
#include "engine/frame_settings.h"
#include "engine/centre_processor.h"
#include "shell/parameter_units.h"

namespace {

constexpr int kN = 4096;

// A windowed noise frame, forward-transformed like the engine does it; the right
// channel shares half of the left one so that some bins are centre.
std::vector<float> NoiseFrame(std::mt19937& gen, const std::vector<float>& common) {
  std::normal_distribution<float> dist(0.0f, 0.1f);
  std::vector<float> x(kN + 2, 0.0f);
  const int ramp = kN / 16;
  for (int i = 0; i < kN; ++i) {
    float w = 1.0f;
    if (i < ramp) w = static_cast<float>(i) / ramp;
    if (kN - 1 - i < ramp) w = static_cast<float>(kN - 1 - i) / ramp;
    x[i] = w * (common[i] + dist(gen));
  }
  quellar::RealFFT(x.data(), kN / 2, +1);
  return x;
}

void BM_ProcessSpectra(benchmark::State& state) {
  const bool lifter = state.range(0) != 0;
  std::mt19937 gen(7);
  std::normal_distribution<float> dist(0.0f, 0.1f);
  std::vector<float> common(kN);
  for (float& c : common) c = dist(gen);
  const std::vector<float> left0 = NoiseFrame(gen, common);
  const std::vector<float> right0 = NoiseFrame(gen, common);

  auto proc = std::make_unique<quellar::TCentreProcessor>(1u);
  proc->ReserveLifter(kN);
  quellar::tParameterValues values;  // the plug-in's defaults
  values[quellar::kEnableLifter] = lifter ? 1.0f : 0.0f;
  const quellar::tFrameSettings s = quellar::FrameSettingsOf(values, 44100.0f);
  std::vector<float> left = left0, right = right0;
  for (auto _ : state) {
    // Fresh spectra every frame (the copy of 2 x 16 KiB is a small part of the cost).
    std::copy(left0.begin(), left0.end(), left.begin());
    std::copy(right0.begin(), right0.end(), right.begin());
    proc->ProcessSpectra(left.data(), right.data(), kN, s);
    benchmark::ClobberMemory();
  }
  state.SetLabel(lifter ? "lifter on" : "lifter off");
}
BENCHMARK(BM_ProcessSpectra)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
