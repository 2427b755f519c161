// Figures gathered over a whole validation run. One instance lives in memory shared
// with every forked case, so what a case counted survives even when it crashes.
#pragma once

#include <atomic>
#include <cstdint>

namespace vv {

// The steady-state timing at one block size.
struct tBlockTimes {
  std::atomic<uint64_t> frames{0};  // block size; 0 when this size was not timed
  std::atomic<uint64_t> sampleRate{0};
  std::atomic<uint64_t> timedBlocks{0};
  std::atomic<uint64_t> overBudgetBlocks{0};
  std::atomic<uint64_t> p50Nanos{0}, p99Nanos{0}, worstNanos{0}, budgetNanos{0};  // wall time
  std::atomic<uint64_t> worstCpuNanos{0};  // CPU time of the audio thread, what is judged
};
inline constexpr int kTimedBlockSizes = 2;

struct tFigures {
  std::atomic<uint64_t> calls{0};             // dispatcher, parameter and audio calls made
  std::atomic<uint64_t> crashes{0};           // cases that ended by a signal or a timeout
  std::atomic<uint64_t> canaryOverruns{0};    // guard words found changed
  std::atomic<uint64_t> nanSamples{0};        // output NaN for finite input
  std::atomic<uint64_t> infSamples{0};        // output infinity for finite input
  std::atomic<uint64_t> subnormalSamples{0};  // output subnormals for finite input
  std::atomic<uint64_t> lostSamples{0};       // replacing outputs left at the sentinel
  std::atomic<int64_t> reportedLatency{-1};   // initialDelay
  std::atomic<int64_t> measuredLatency{-1};   // where the impulse came out, -1 not measured
  std::atomic<uint64_t> allocations{0};       // in the audio callback, steady state
  std::atomic<uint64_t> locks{0};             // in the audio callback, steady state
  std::atomic<uint64_t> overBudgetBlocks{0};  // blocks whose CPU time exceeded their budget, all sizes
  tBlockTimes blockTimes[kTimedBlockSizes];   // one entry per block size timed, in order
  std::atomic<uint64_t> editorCycles{0};   // editor open/close cycles
  std::atomic<uint64_t> xErrors{0};        // X protocol errors seen
};

// Samples counted as faulty by the scans; all zero means clean.
struct tSampleFaults {
  uint64_t nan = 0, inf = 0, subnormal = 0;
  uint64_t Total() const { return nan + inf + subnormal; }
  tSampleFaults& operator+=(const tSampleFaults& o) {
    nan += o.nan;
    inf += o.inf;
    subnormal += o.subnormal;
    return *this;
  }
};

}  // namespace vv
