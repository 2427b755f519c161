// The offline centre separator of quellar-render --quality high on 30 s of stereo
// noise at 44.1 kHz (half of it shared by both channels): seconds of audio per
// second of one core, as the counter "x_real_time".
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/centre_separator.h"

namespace {

void BM_CentreSeparator(benchmark::State& state) {
  constexpr float kRate = 44100.0f;
  const auto n = static_cast<size_t>(30 * kRate);
  std::mt19937 gen(7);
  std::normal_distribution<float> dist(0.0f, 0.1f);
  std::vector<float> l(n), r(n), cl(n), cr(n);
  for (size_t i = 0; i < n; ++i) {
    const float common = dist(gen);
    l[i] = common + dist(gen);
    r[i] = common + dist(gen);
  }
  const float* in[] = {l.data(), r.data()};
  float* out[] = {cl.data(), cr.data()};
  quellar::tCentreSeparator separator(kRate);
  for (auto _ : state) {
    separator.Separate(in, static_cast<int64_t>(n), out);
    benchmark::DoNotOptimize(cl.data());
  }
  state.counters["x_real_time"] =
      benchmark::Counter(30.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CentreSeparator)->Unit(benchmark::kMillisecond);

}  // namespace
