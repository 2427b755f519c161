// ProcessSpectra per frame at N = 4096 on noise spectra, lifter off and on, with
// the per-bin conversions (the lifter's and the centre analysis' phases) on libm,
// the reference, and on the batch functions of each instruction set this
// processor runs; and the lifter's conversions alone, one 256-bin slice at a time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/fft.h"
#include "engine/frame_settings.h"
#include "engine/centre_processor.h"
#include "engine/lifter.h"
#include "engine/vector_math.h"
#include "core/parameter_units.h"

namespace {

constexpr int kN = 4096;
constexpr int kSlice = quellar::TCentreProcessor::kBinsPerSlice;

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

struct tFrames {
  std::vector<float> left, right;
};

tFrames NoiseFrames() {
  quellar::PrepareFFT(kN);  // the fast transforms, as the engine has them
  std::mt19937 gen(7);
  std::normal_distribution<float> dist(0.0f, 0.1f);
  std::vector<float> common(kN);
  for (float& c : common) c = dist(gen);
  tFrames f;
  f.left = NoiseFrame(gen, common);
  f.right = NoiseFrame(gen, common);
  return f;
}

quellar::tFrameSettings Settings(bool lifter) {
  quellar::tParameterValues values;  // the plug-in's defaults
  values[quellar::kEnableLifter] = lifter ? 1.0f : 0.0f;
  return quellar::FrameSettingsOf(values, 44100.0f);
}

// state.range(1): the tVectorMathPath of the conversions (Reference: libm). Null
// when this processor cannot run it.
const char* ChooseMath(benchmark::State& state) {
  const auto path = static_cast<quellar::tVectorMathPath>(state.range(1));
  if (!quellar::SetVectorMathPathForTesting(path)) {
    state.SkipWithError("this processor cannot run that instruction set");
    return nullptr;
  }
  return path == quellar::tVectorMathPath::Reference ? "libm"
         : path == quellar::tVectorMathPath::Avx2    ? "AVX2"
         : path == quellar::tVectorMathPath::Sse2    ? "SSE2"
                                                     : "scalar";
}

constexpr int kLibm = static_cast<int>(quellar::tVectorMathPath::Reference);
constexpr int kSse2 = static_cast<int>(quellar::tVectorMathPath::Sse2);
constexpr int kAvx2 = static_cast<int>(quellar::tVectorMathPath::Avx2);

void RestoreMath() { quellar::SetVectorMathPathForTesting(quellar::BestVectorMathPath()); }

void BM_ProcessSpectra(benchmark::State& state) {
  const bool lifter = state.range(0) != 0;
  const char* math = ChooseMath(state);
  if (math == nullptr) return;
  const tFrames frames = NoiseFrames();
  auto proc = std::make_unique<quellar::TCentreProcessor>(1u);
  proc->ReserveLifter(kN);
  const quellar::tFrameSettings s = Settings(lifter);
  std::vector<float> left = frames.left, right = frames.right;
  for (auto _ : state) {
    // Fresh spectra every frame (the copy of 2 x 16 KiB is a small part of the cost).
    std::copy(frames.left.begin(), frames.left.end(), left.begin());
    std::copy(frames.right.begin(), frames.right.end(), right.begin());
    proc->ProcessSpectra(left.data(), right.data(), kN, s);
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::string(lifter ? "lifter on, " : "lifter off, ") + math);
  RestoreMath();
}
BENCHMARK(BM_ProcessSpectra)->ArgsProduct({{0, 1}, {kLibm, kSse2, kAvx2}})->Unit(benchmark::kMicrosecond);

// The left channel of NoiseFrames with its Nyquist bin unpacked, as the lifter takes it.
std::vector<float> UnpackedLeft() {
  std::vector<float> p = NoiseFrames().left;
  quellar::UnpackNyquist(p.data(), kN);
  return p;
}

// One slice of the lifter's way into log-polar form, and one of its way back,
// on bins 512 .. 767 of the left channel (inside the tilt band's neighbourhood).
void BM_LifterToLogPolarSlice(benchmark::State& state) {
  const char* math = ChooseMath(state);
  if (math == nullptr) return;
  const quellar::tLifterFrame f = quellar::MakeLifterFrame(Settings(true), kN);
  std::vector<float> p = UnpackedLeft();
  const std::vector<float> spectrum = p;
  quellar::tLifterNoise noise(1u);
  for (auto _ : state) {
    std::copy(spectrum.begin() + 2 * 512, spectrum.begin() + 2 * (512 + kSlice), p.begin() + 2 * 512);
    quellar::SpectrumToLogPolar(p.data(), f, noise, 512, 512 + kSlice);
    benchmark::ClobberMemory();
  }
  state.SetLabel(math);
  RestoreMath();
}
BENCHMARK(BM_LifterToLogPolarSlice)->ArgsProduct({{0}, {kLibm, kSse2, kAvx2}})->Unit(benchmark::kMicrosecond);

void BM_LifterToSpectrumSlice(benchmark::State& state) {
  const char* math = ChooseMath(state);
  if (math == nullptr) return;
  const quellar::tLifterFrame f = quellar::MakeLifterFrame(Settings(true), kN);
  std::vector<float> p = UnpackedLeft();
  quellar::tLifterNoise noise(1u);
  quellar::SpectrumToLogPolar(p.data(), f, noise);
  const std::vector<float> logPolar = p;
  for (auto _ : state) {
    std::copy(logPolar.begin() + 2 * 512, logPolar.begin() + 2 * (512 + kSlice), p.begin() + 2 * 512);
    quellar::LogPolarToSpectrum(p.data(), f, 512, 512 + kSlice);
    benchmark::ClobberMemory();
  }
  state.SetLabel(math);
  RestoreMath();
}
BENCHMARK(BM_LifterToSpectrumSlice)->ArgsProduct({{0}, {kLibm, kSse2, kAvx2}})->Unit(benchmark::kMicrosecond);

}  // namespace
