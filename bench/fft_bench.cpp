// RealFFT forward + inverse at the engine's frame length.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/fft.h"

namespace {

void BM_RealFFTForwardInverse(benchmark::State& state) {
  const int N = static_cast<int>(state.range(0));
  std::mt19937 gen(1);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  std::vector<float> input(N + 2);
  for (float& x : input) x = dist(gen);
  std::vector<float> data = input;
  const float rescale = 2.0f / static_cast<float>(N);
  for (auto _ : state) {
    quellar::RealFFT(data.data(), N / 2, +1);
    quellar::RealFFT(data.data(), N / 2, -1);
    for (int i = 0; i < N; ++i) data[i] *= rescale;  // keep the level steady across iterations
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RealFFTForwardInverse)->Arg(4096)->Unit(benchmark::kMicrosecond);

}  // namespace
