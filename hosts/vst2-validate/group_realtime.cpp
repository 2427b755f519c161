// Real-time safety: in steady state the audio callback allocates nothing and takes no
// lock (counted by the wrappers in rt_interposer.cpp, or reported by the real-time
// sanitizer in its build), and each block's CPU time stays within its budget. Timed
// at a common block size and at a small one: a plug-in that does its work in bursts
// has to fit a whole burst into the small block's budget.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "hosts/vst2-validate/groups.h"
#include "hosts/vst2-validate/host.h"
#include "hosts/vst2-validate/rt_interposer.h"

namespace vv {

namespace {

constexpr float kRate = 48000.0f;
// The block sizes timed, each in a case of its own with its own figures. Both play
// the same length of audio, that of kFullBlocks blocks of the first size.
constexpr int kTimedFrames[kTimedBlockSizes] = {256, 64};
constexpr int kFullBlocks = 4000;

uint64_t ThreadCpuNanos() {
  struct timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

void SteadyState(tCase& c, int slot) {
  const int frames = kTimedFrames[slot];
  const tPluginInfo& info = Validator().Info();
  tPlugin plugin;
  auto fx = plugin.Started(c, kRate, frames);
  if (!fx) return;
  Stage("warm-up");
  tAudioRig rig(info.numInputs, info.numOutputs, frames);
  const int64_t warmup = static_cast<int64_t>(2 * kRate) + 3LL * info.initialDelay;
  while (rig.Position() < warmup) rig.Block(*fx, tSignal::Noise(12), frames, eMode::kReplacing);
  if (!rig.Report(c, "warm-up")) return;

  const int blocks = Validator().Scaled(kFullBlocks, 400) * (kTimedFrames[0] / frames);
  std::vector<uint64_t> wall(static_cast<size_t>(blocks)), cpu(static_cast<size_t>(blocks));
  qhost::tGuardedChannels in(info.numInputs, frames), out(info.numOutputs, frames);
  std::vector<float> current(static_cast<size_t>(info.numParams));
  for (int i = 0; i < info.numParams; ++i) current[static_cast<size_t>(i)] = fx->GetParameter(i);
  vst2::AEffect* e = fx->Raw();
  const tSignal noise = tSignal::Noise(12);
  int64_t pos = rig.Position();
  rt::ResetCallbackCounts();
  Stage("steady state, %d blocks of %d at %.0f Hz", blocks, frames, static_cast<double>(kRate));
  for (int b = 0; b < blocks; ++b) {
    for (int ch = 0; ch < info.numInputs; ++ch)
      for (int k = 0; k < frames; ++k) in[ch][k] = noise.Sample(ch, pos + k);
    pos += frames;
    // Hosts send automation on the audio thread: the values set are the ones in force.
    if (b % 16 == 0)
      for (int i = 0; i < info.numParams; ++i)
        rt::ParameterCallback(e->setParameter, e, i, current[static_cast<size_t>(i)]);
    const auto t0 = std::chrono::steady_clock::now();
    const uint64_t c0 = ThreadCpuNanos();
    rt::AudioCallback(e->processReplacing, e, in.Channels(), out.Channels(), frames);
    const uint64_t c1 = ThreadCpuNanos();
    const auto t1 = std::chrono::steady_clock::now();
    wall[static_cast<size_t>(b)] =
        static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count());
    cpu[static_cast<size_t>(b)] = c1 - c0;
  }
  RunFigures().calls += static_cast<uint64_t>(blocks);
  const rt::tCounts counts = rt::CallbackCounts();
  const uint64_t budget = static_cast<uint64_t>(1e9 * frames / kRate);
  uint64_t over = 0;
  for (uint64_t t : cpu) over += t > budget;
  std::vector<uint64_t> sorted = wall;
  std::sort(sorted.begin(), sorted.end());
  tFigures& all = RunFigures();
  all.allocations += counts.allocations;
  all.locks += counts.locks;
  tBlockTimes& f = all.blockTimes[slot];
  f.frames = static_cast<uint64_t>(frames);
  f.sampleRate = static_cast<uint64_t>(kRate);
  f.timedBlocks = static_cast<uint64_t>(blocks);
  f.p50Nanos = sorted[sorted.size() / 2];
  f.p99Nanos = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
  f.worstNanos = sorted.back();
  f.budgetNanos = budget;
  f.worstCpuNanos = *std::max_element(cpu.begin(), cpu.end());
  if (rt::CountsAllocations())
    c.Check(counts.allocations == 0, "%llu allocations or frees in the audio callback",
            static_cast<unsigned long long>(counts.allocations));
  if (rt::CountsLocks())
    c.Check(counts.locks == 0, "%llu locks or waits in the audio callback",
            static_cast<unsigned long long>(counts.locks));
  // A sanitizer slows the plug-in several times over: its timing is shown, not judged.
  if (!SanitizerBuild()) {
    f.overBudgetBlocks = over;
    all.overBudgetBlocks += over;
    c.Check(over == 0, "%llu blocks of %d took more CPU time than their %.3f ms budget (worst %.3f ms)",
            static_cast<unsigned long long>(over), frames, budget / 1e6, f.worstCpuNanos / 1e6);
  }
  c.Check(out.GuardDamage() == 0 && in.GuardDamage() == 0, "guard words overwritten");
  c.Note(
      "%d blocks of %d at %.0f Hz: wall p50 %.3f ms, p99 %.3f ms, worst %.3f ms; worst CPU %.3f ms = %.1f%% of "
      "budget%s",
      blocks, frames, static_cast<double>(kRate), f.p50Nanos / 1e6, f.p99Nanos / 1e6, f.worstNanos / 1e6,
      f.worstCpuNanos / 1e6, 100.0 * static_cast<double>(f.worstCpuNanos) / static_cast<double>(budget),
      rt::RealtimeSanitizer() ? "; checked by the real-time sanitizer"
      : SanitizerBuild()      ? "; time not judged in a sanitizer build"
                              : "");
}

// The counting must be able to fail: an allocation and a lock made inside the callback
// window by the validator itself have to be seen.
void CountersSeeViolations(tCase& c) {
  if (!rt::CountsAllocations() && !rt::CountsLocks()) return c.Skip("nothing is counted in this build");
  rt::ResetCallbackCounts();
  rt::EnterCallback();
  void* volatile p = malloc(64);
  free(p);
  pthread_mutex_t m = PTHREAD_MUTEX_INITIALIZER;
  pthread_mutex_lock(&m);
  pthread_mutex_unlock(&m);
  rt::LeaveCallback();
  const rt::tCounts counts = rt::CallbackCounts();
  if (rt::CountsAllocations()) c.Check(counts.allocations >= 2, "a malloc/free pair was not counted");
  if (rt::CountsLocks()) c.Check(counts.locks >= 1, "a mutex lock was not counted");
}

}  // namespace

void RunRealtimeGroup(tValidator& v) {
  v.Run("realtime", "the counters see an allocation and a lock", 30, CountersSeeViolations);
  for (int slot = 0; slot < kTimedBlockSizes; ++slot)
    v.Run("realtime",
          "steady state in blocks of " + std::to_string(kTimedFrames[slot]) +
              ": no allocation, no lock, within budget",
          180, [slot](tCase& c) { SteadyState(c, slot); });
}

}  // namespace vv
