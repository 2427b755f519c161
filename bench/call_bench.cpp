// The cost of each audio call, as a live host sees it: the built plug-in loaded
// through its exported entry, started at a host block size and sample rate, and
// fed the demo song (a sung voice in the centre, bass, keys, plucks and drums
// panned around it) one block per processReplacing call, as an audio thread does.
//
// A host drops out when a single call overruns its budget (block / rate seconds),
// not when the average does, and the work of samples gathered in a FIFO lands in
// some calls and not in others. So every call of the stream is timed on its own,
// and each benchmark reports:
//   mean_us, p999_us, worst_us   thread CPU time of one call (mean, 99.9th
//                                percentile, the single worst call)
//   p999_pct_budget,             the same two as a percentage of the budget
//   worst_pct_budget
//   own_worst_us,                the plug-in's own costliest call: the stream is
//   own_worst_pct_budget         played kPasses times, each by a fresh instance, so
//                                that call k does the same work in every pass; for
//                                each k the smallest of its times counts, and the
//                                largest of those is reported. What the machine
//                                does to the thread now and then (an interrupt, a
//                                virtual CPU paused by its host: on a virtual
//                                machine up to a millisecond and more, even on a
//                                call of a few µs) rarely strikes the same call in
//                                every pass; work that the plug-in does in a call
//                                does.
//   wall_worst_us                the worst call in wall time (includes preemption)
//   budget_us, calls
//   timer_us                     what the clock reads add to each call's CPU time
//                                (the median of an empty timed region); it is not
//                                taken off, and weighs most in the small blocks' mean
// One iteration is kPasses whole streams of kStreamSeconds, each after an untimed
// warm-up. Time is the wall time of the calls alone; CPU is the thread's CPU time
// over the streams, including the copying of each block into the input buffers.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "measure/demo_mix.h"
#include "measure/song.h"
#include "renderer/lib/hosted_effect.h"
#include "renderer/lib/plugin_library.h"

namespace {

constexpr double kStreamSeconds = 60.0;  // timed, after the warm-up
constexpr int kPasses = 3;

uint64_t ThreadCpuNanos() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

// One pass of the demo song's mix at `rate`, made once per rate; the stream repeats it.
const demo::tStereo& SongAt(int rate) {
  static std::map<int, demo::tStereo> cache;
  auto it = cache.find(rate);
  if (it == cache.end()) {
    const double seconds = demo::kBars * demo::kBeatsPerBar * demo::kBeatSeconds;
    const auto frames = static_cast<size_t>(std::ceil(seconds * rate));
    it = cache.emplace(rate, demo::MakeDemoParts(rate, frames).mix).first;
  }
  return it->second;
}

// Nearest-rank percentile of sorted values, q in (0, 1].
uint64_t Percentile(const std::vector<uint64_t>& sorted, double q) {
  const auto rank = static_cast<size_t>(std::ceil(q * static_cast<double>(sorted.size())));
  return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

// Args: block size, sample rate, lifter (0 off, 1 on).
void BM_Call(benchmark::State& state) {
  const auto block = static_cast<int32_t>(state.range(0));
  const auto rate = static_cast<int>(state.range(1));
  const bool lifter = state.range(2) != 0;

  qhost::tPluginLibrary library;
  std::string error;
  if (!library.Load(QUELLAR_PLUGIN_PATH, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const auto timedCalls = static_cast<size_t>(std::ceil(kStreamSeconds * rate / block));
  std::vector<uint64_t> cpu, wall;
  cpu.reserve(timedCalls * kPasses * static_cast<size_t>(state.max_iterations));
  wall.reserve(cpu.capacity());
  std::vector<uint64_t> own(timedCalls, UINT64_MAX);  // per call position: the least over the passes
  std::vector<float> inL(static_cast<size_t>(block)), inR(inL.size()), outL(inL.size()), outR(inL.size());
  float* in[2] = {inL.data(), inR.data()};
  float* out[2] = {outL.data(), outR.data()};
  const demo::tStereo& song = SongAt(rate);

  for (auto _ : state) {
    double seconds = 0;
    for (int pass = 0; pass < kPasses; ++pass) {
      auto effect = qhost::tHostedEffect::Create(library, &error);
      if (!effect) {
        state.SkipWithError(error.c_str());
        return;
      }
      effect->Start(static_cast<float>(rate), block);
      const int lifterIndex = effect->FindParameter("EnableLifter");
      if (lifterIndex < 0) {
        state.SkipWithError("the plug-in has no EnableLifter parameter");
        return;
      }
      effect->SetParameter(lifterIndex, lifter ? 1.0f : 0.0f);

      size_t at = 0;
      auto fill = [&] {
        for (int32_t i = 0; i < block; ++i, at = (at + 1) % song.Frames()) {
          inL[static_cast<size_t>(i)] = song.left[at];
          inR[static_cast<size_t>(i)] = song.right[at];
        }
      };
      // A few FIFO buffers first, untimed: the delay line filled and the frame work
      // running. The initial delay is one FIFO buffer plus a little.
      const int32_t warmupCalls = (4 * effect->InitialDelay() + block - 1) / block;
      for (int32_t k = 0; k < warmupCalls; ++k) {
        fill();
        effect->ProcessReplacing(in, out, block);
      }
      for (size_t k = 0; k < timedCalls; ++k) {
        fill();
        const auto t0 = std::chrono::steady_clock::now();
        const uint64_t c0 = ThreadCpuNanos();
        effect->ProcessReplacing(in, out, block);
        const uint64_t c1 = ThreadCpuNanos();
        const auto t1 = std::chrono::steady_clock::now();
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count();
        cpu.push_back(c1 - c0);
        wall.push_back(static_cast<uint64_t>(ns));
        own[k] = std::min(own[k], c1 - c0);
        seconds += static_cast<double>(ns) * 1e-9;
      }
      benchmark::DoNotOptimize(outL.data());
      benchmark::DoNotOptimize(outR.data());
      benchmark::ClobberMemory();
    }
    state.SetIterationTime(seconds);
  }
  if (cpu.empty()) return;

  // What the clock reads themselves add to a call: an empty timed region.
  std::vector<uint64_t> empty(2000);
  for (auto& t : empty) {
    const uint64_t c0 = ThreadCpuNanos();
    t = ThreadCpuNanos() - c0;
  }
  std::sort(empty.begin(), empty.end());

  double sum = 0;
  for (uint64_t t : cpu) sum += static_cast<double>(t);
  std::sort(cpu.begin(), cpu.end());
  const double budgetUs = 1e6 * block / rate;
  const double us = 1e-3;
  const double p999 = static_cast<double>(Percentile(cpu, 0.999)) * us;
  const double worst = static_cast<double>(cpu.back()) * us;
  state.counters["mean_us"] = sum / static_cast<double>(cpu.size()) * us;
  state.counters["p999_us"] = p999;
  state.counters["worst_us"] = worst;
  state.counters["p999_pct_budget"] = 100.0 * p999 / budgetUs;
  state.counters["worst_pct_budget"] = 100.0 * worst / budgetUs;
  const double ownWorst = static_cast<double>(*std::max_element(own.begin(), own.end())) * us;
  state.counters["own_worst_us"] = ownWorst;
  state.counters["own_worst_pct_budget"] = 100.0 * ownWorst / budgetUs;
  state.counters["wall_worst_us"] = static_cast<double>(*std::max_element(wall.begin(), wall.end())) * us;
  state.counters["budget_us"] = budgetUs;
  state.counters["calls"] = static_cast<double>(cpu.size());
  state.counters["timer_us"] = static_cast<double>(empty[empty.size() / 2]) * us;
}
BENCHMARK(BM_Call)
    ->ArgNames({"block", "rate", "lifter"})
    ->ArgsProduct({{32, 64, 128, 512}, {44100, 48000}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
