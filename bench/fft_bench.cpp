// The FFTs at the engine's frame length, N = 4096: RealFFT forward + inverse as
// the plug-in runs it, and a complex transform of N values forward + inverse.
// Each one on the reference loops, the fast path with each instruction set this
// processor has, and, where the build found it, FFTW's single-precision plans
// (planned with FFTW_MEASURE before the timing).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <new>
#include <random>

#include "engine/fft.h"

#if QUELLAR_HAVE_FFTW
#include <fftw3.h>
#endif

namespace {

constexpr int kN = 4096;

// 64-byte aligned floats: the same start for every contender.
struct tAlignedFloats {
  struct tFree {
    void operator()(float* p) const { ::operator delete[](p, std::align_val_t(64)); }
  };
  explicit tAlignedFloats(int count) : data(new (std::align_val_t(64)) float[count]) {
    std::mt19937 gen(1);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (int i = 0; i < count; ++i) data[i] = dist(gen);
  }
  float* get() { return data.get(); }
  std::unique_ptr<float[], tFree> data;
};

// Keeps the level steady across iterations (forward + inverse gains `count`).
void Rescale(float* x, int floats, float by) {
  for (int i = 0; i < floats; ++i) x[i] *= by;
}

// state.range(0): the quellar::tFFTPath; Reference runs the reference loops.
bool ChoosePath(benchmark::State& state) {
  const auto path = static_cast<quellar::tFFTPath>(state.range(0));
  if (!quellar::SetFFTPathForTesting(path)) {
    state.SkipWithError("this processor cannot run that instruction set");
    return false;
  }
  state.SetLabel(path == quellar::tFFTPath::Reference ? "reference"
                 : path == quellar::tFFTPath::Sse2    ? "SSE2"
                                                      : "AVX2");
  return true;
}

void BM_RealFFTForwardInverse(benchmark::State& state) {
  if (!ChoosePath(state)) return;
  tAlignedFloats data(kN + 2);
  const float rescale = 2.0f / static_cast<float>(kN);
  for (auto _ : state) {
    quellar::RealFFT(data.get(), kN / 2, +1);
    quellar::RealFFT(data.get(), kN / 2, -1);
    Rescale(data.get(), kN, rescale);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  quellar::SetFFTPathForTesting(quellar::BestFFTPath());
}

void BM_ComplexFFTForwardInverse(benchmark::State& state) {
  if (!ChoosePath(state)) return;
  tAlignedFloats data(2 * kN);
  const float rescale = 1.0f / static_cast<float>(kN);
  for (auto _ : state) {
    quellar::ComplexFFT(data.get(), kN, +1);
    quellar::ComplexFFT(data.get(), kN, -1);
    Rescale(data.get(), 2 * kN, rescale);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  quellar::SetFFTPathForTesting(quellar::BestFFTPath());
}

constexpr int kReference = static_cast<int>(quellar::tFFTPath::Reference);
constexpr int kSse2 = static_cast<int>(quellar::tFFTPath::Sse2);
constexpr int kAvx2 = static_cast<int>(quellar::tFFTPath::Avx2);
BENCHMARK(BM_RealFFTForwardInverse)->Arg(kReference)->Arg(kSse2)->Arg(kAvx2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComplexFFTForwardInverse)->Arg(kReference)->Arg(kSse2)->Arg(kAvx2)->Unit(benchmark::kMicrosecond);

#if QUELLAR_HAVE_FFTW

// In place, as the engine works: r2c into N/2 + 1 bins, c2r back.
void BM_FftwRealForwardInverse(benchmark::State& state) {
  auto* data = static_cast<float*>(fftwf_malloc(sizeof(float) * (kN + 2)));
  auto* bins = reinterpret_cast<fftwf_complex*>(data);
  fftwf_plan forward = fftwf_plan_dft_r2c_1d(kN, data, bins, FFTW_MEASURE);
  fftwf_plan inverse = fftwf_plan_dft_c2r_1d(kN, bins, data, FFTW_MEASURE);
  std::mt19937 gen(1);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  for (int i = 0; i < kN + 2; ++i) data[i] = dist(gen);  // planning overwrote it
  const float rescale = 1.0f / static_cast<float>(kN);
  for (auto _ : state) {
    fftwf_execute(forward);
    fftwf_execute(inverse);
    Rescale(data, kN, rescale);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  fftwf_destroy_plan(forward);
  fftwf_destroy_plan(inverse);
  fftwf_free(data);
}

void BM_FftwComplexForwardInverse(benchmark::State& state) {
  auto* data = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * kN));
  fftwf_plan forward = fftwf_plan_dft_1d(kN, data, data, FFTW_FORWARD, FFTW_MEASURE);
  fftwf_plan inverse = fftwf_plan_dft_1d(kN, data, data, FFTW_BACKWARD, FFTW_MEASURE);
  std::mt19937 gen(1);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  for (int i = 0; i < kN; ++i) data[i][0] = dist(gen), data[i][1] = dist(gen);
  const float rescale = 1.0f / static_cast<float>(kN);
  for (auto _ : state) {
    fftwf_execute(forward);
    fftwf_execute(inverse);
    Rescale(&data[0][0], 2 * kN, rescale);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  fftwf_destroy_plan(forward);
  fftwf_destroy_plan(inverse);
  fftwf_free(data);
}

BENCHMARK(BM_FftwRealForwardInverse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FftwComplexForwardInverse)->Unit(benchmark::kMicrosecond);

#endif  // QUELLAR_HAVE_FFTW

}  // namespace
