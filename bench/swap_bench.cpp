// How long a sample-rate change takes while audio runs back to back, as in an
// offline render: one thread calls processReplacing with 64-sample blocks
// without pause, the other sends effSetSampleRate, switching between a rate
// whose engine is kept (48 kHz after 44.1 kHz would be) and one that needs a
// new engine (48 <-> 96 kHz), and times each dispatcher call on the wall clock.
//
// The second row changes rates with no audio running: what building the new
// engine and freeing the old one cost by themselves.
//
// Counters: mean_ms and worst_ms of one rate change; call_us, the mean wall time
// of one audio call meanwhile (the scale a wait for the calls in flight is on); swaps.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "renderer/lib/hosted_effect.h"
#include "renderer/lib/plugin_library.h"

namespace {

using tClock = std::chrono::steady_clock;

constexpr int32_t kBlock = 64;
constexpr int kSwaps = 40;

double Millis(tClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void BM_RateSwapUnderLoad(benchmark::State& state) {
  qhost::tPluginLibrary library;
  std::string error;
  if (!library.Load(QUELLAR_PLUGIN_PATH, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<double> swaps;
  double callMicros = 0.0;
  for (auto _ : state) {
    auto effect = qhost::tHostedEffect::Create(library, &error);
    if (!effect) {
      state.SkipWithError(error.c_str());
      return;
    }
    effect->Start(48000.0f, kBlock);
    const bool withAudio = state.range(0) != 0;
    std::atomic<bool> stop{!withAudio};
    std::atomic<long> calls{0};
    std::thread audio([&] {
      std::vector<float> l(kBlock, 0.1f), r(kBlock, -0.1f);
      float* io[2] = {l.data(), r.data()};
      while (!stop.load(std::memory_order_relaxed)) {
        effect->ProcessReplacing(io, io, kBlock);
        calls.fetch_add(1, std::memory_order_relaxed);
      }
    });
    const tClock::time_point begin = tClock::now();
    for (int i = 0; i < kSwaps; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));  // let audio run between changes
      const float rate = i % 2 == 0 ? 96000.0f : 48000.0f;
      const tClock::time_point t0 = tClock::now();
      effect->Dispatch(vst2::effSetSampleRate, 0, 0, nullptr, rate);
      swaps.push_back(Millis(tClock::now() - t0));
    }
    const double elapsed = Millis(tClock::now() - begin);
    stop = true;
    audio.join();
    callMicros = calls.load() > 0 ? 1000.0 * elapsed / static_cast<double>(calls.load()) : 0.0;
  }
  double sum = 0.0, worst = 0.0;
  for (double s : swaps) {
    sum += s;
    worst = std::max(worst, s);
  }
  state.counters["mean_ms"] = swaps.empty() ? 0.0 : sum / static_cast<double>(swaps.size());
  state.counters["worst_ms"] = worst;
  state.counters["call_us"] = callMicros;
  state.counters["swaps"] = static_cast<double>(swaps.size());
}
BENCHMARK(BM_RateSwapUnderLoad)->ArgName("audio")->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
