// The offline centre separator of quellar-render --quality high on 30 s of stereo
// noise at 44.1 kHz (half of it shared by both channels): seconds of audio per
// second of one core, as the counter "x_real_time"; the whole signal in memory, and
// streamed in blocks of 4096 as the renderer does.
#include <benchmark/benchmark.h>

#include <algorithm>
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

void BM_CentreSeparatorStreamed(benchmark::State& state) {
  constexpr float kRate = 44100.0f;
  constexpr int64_t kBlock = 4096;
  const auto n = static_cast<int64_t>(30 * kRate);
  std::mt19937 gen(7);
  std::normal_distribution<float> dist(0.0f, 0.1f);
  std::vector<float> l(static_cast<size_t>(n)), r(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    const float common = dist(gen);
    l[size_t(i)] = common + dist(gen);
    r[size_t(i)] = common + dist(gen);
  }
  struct tSink final : quellar::IOfflineSink {
    bool Take(int64_t, const float* const*, const float* const* centre, int64_t count) override {
      last = centre[0][count - 1];
      return true;
    }
    float last = 0;
  } sink;
  quellar::tCentreSeparator separator(kRate);
  for (auto _ : state) {
    separator.Start(sink);
    for (int64_t at = 0; at < n; at += kBlock) {
      const float* in[] = {l.data() + at, r.data() + at};
      separator.Push(in, std::min(kBlock, n - at));
    }
    separator.Finish();
    benchmark::DoNotOptimize(sink.last);
  }
  state.counters["x_real_time"] =
      benchmark::Counter(30.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CentreSeparatorStreamed)->Unit(benchmark::kMillisecond);

}  // namespace
