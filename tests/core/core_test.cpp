// The format-neutral instance: a restart sounds like a new instance, and a rate
// change, the readers of the engine and the audio calls may overlap in any order.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <cmath>
#include <thread>
#include <vector>

#include "core/quellar_core.h"
#include "platform/os/fpu_guard.h"

using namespace quellar;

namespace {

struct tStereo {
  std::vector<float> left, right;
};

// A centred tone over a quieter one on the left: the lifter tracks the centre,
// and the many near-silent bins of the spectrum draw from its noise generator.
tStereo Mix(size_t n, float rate, double hz) {
  tStereo s{std::vector<float>(n), std::vector<float>(n)};
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    const auto tone = static_cast<float>(0.3 * std::sin(2.0 * M_PI * hz * t));
    s.left[i] = tone + static_cast<float>(0.1 * std::sin(2.0 * M_PI * 1.5 * hz * t));
    s.right[i] = tone;
  }
  return s;
}

tStereo Render(TQuellarCore& core, const tStereo& in, int block) {
  tStereo out{std::vector<float>(in.left.size()), std::vector<float>(in.left.size())};
  for (size_t at = 0; at < in.left.size(); at += static_cast<size_t>(block)) {
    const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(block), in.left.size() - at));
    float* inputs[2] = {const_cast<float*>(in.left.data()) + at, const_cast<float*>(in.right.data()) + at};
    float* outputs[2] = {out.left.data() + at, out.right.data() + at};
    core.Process(inputs, outputs, n, true);
  }
  return out;
}

// After a suspend the instance sounds as a new one would, bit for bit, with the
// lifter (whose noise generator has state) on and off.
TEST(Core, SuspendRestoresAFreshInstance) {
  os::tFpuGuard fpu;
  const float rate = 44100.0f;
  const tStereo first = Mix(6 * 4915, rate, 220.0), second = Mix(6 * 4915, rate, 247.0);
  for (const bool lifter : {false, true}) {
    SCOPED_TRACE(lifter ? "lifter on" : "lifter off");
    TQuellarCore used(rate), fresh(rate);
    for (TQuellarCore* core : {&used, &fresh}) core->SetParameter(kEnableLifter, lifter ? 1.0f : 0.0f);
    Render(used, first, 512);
    used.Suspend();
    const tStereo got = Render(used, second, 512);
    const tStereo want = Render(fresh, second, 512);
    ASSERT_EQ(got.left, want.left);
    ASSERT_EQ(got.right, want.right);
  }
}

// The latency, the frame length and the snapshot's rate follow the rate, and the
// caller hears when the latency changed.
TEST(Core, RateChangesSwapTheEngineOnlyWhenTheSizesChange) {
  TQuellarCore core(44100.0f);
  const struct {
    float rate;
    bool changed;
    int latency, frame;
  } steps[] = {{48000.0f, false, 6195, 4096},   {96000.0f, true, 12390, 8192},  {88200.0f, false, 12390, 8192},
               {192000.0f, true, 24781, 16384}, {44100.0f, true, 6195, 4096}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.rate);
    EXPECT_EQ(core.SetSampleRate(s.rate), s.changed);
    EXPECT_EQ(core.Latency(), s.latency);
    EXPECT_EQ(core.FrameLength(), s.frame);
    EXPECT_EQ(core.FrameSettings().sampleRate, s.rate);
    EXPECT_EQ(core.SampleRate(), s.rate);
  }
}

// Rate changes while two audio threads keep calls of the instance in flight
// without pause (their calls overlap, so there is never a moment with no call
// running), and while another thread suspends the instance and reads its frame
// length and snapshot: every change returns, and every reader finds a live
// engine (the address and thread sanitizer builds report any use of a freed one).
TEST(Core, RateChangesReadersAndAudioInAnyOrder) {
  TQuellarCore core(48000.0f);
  std::atomic<bool> stop{false};
  std::atomic<long> blocks{0};
  auto audio = [&] {
    os::tFpuGuard fpu;
    std::vector<float> l(64, 0.1f), r(64, -0.1f);
    float* io[2] = {l.data(), r.data()};
    while (!stop.load()) {
      core.Process(io, io, 64, true);
      blocks.fetch_add(1);
    }
  };
  auto reader = [&] {
    while (!stop.load()) {
      core.Suspend();
      const int frame = core.FrameLength();
      EXPECT_TRUE(frame == 4096 || frame == 8192) << frame;
      const float rate = core.FrameSettings().sampleRate;
      EXPECT_TRUE(rate == 48000.0f || rate == 96000.0f) << rate;
    }
  };
  std::thread a(audio), b(audio), c(reader);
  for (int i = 0; i < 50; ++i) {
    const long before = blocks.load();
    while (blocks.load() < before + 4) std::this_thread::yield();  // audio runs between changes
    EXPECT_TRUE(core.SetSampleRate(i % 2 == 0 ? 96000.0f : 48000.0f));
  }
  stop = true;
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(core.Latency(), 6195);
}

// A rate change waits for the calls already inside the old engine, and for no
// other: a call that started on the new engine meanwhile does not hold it up.
// One long call runs on the old engine when the change comes; a second, twice as
// long, starts on the new engine while the change waits; the change must return
// while the second call still runs. (Waiting for a moment with no call at all
// would wait for both.)
TEST(Core, ARateChangeWaitsOnlyForTheCallsOnTheOldEngine) {
  // On a loaded machine the timing may not give the case at all: the second call
  // may start only after the first has ended, or the scheduler may leave the
  // waiting change asleep until the second call has ended as well. Neither
  // proves anything alone, so the case is run again; a change that really waits
  // for every call returns late in every run.
  int late = 0, early = 0;
  for (int attempt = 0; attempt < 6; ++attempt) {
    TQuellarCore core(48000.0f);
    const size_t shortCall = 60 * 48000, longCall = 2 * shortCall;
    std::vector<float> a(longCall, 0.1f), b(longCall, -0.1f);
    auto call = [&](size_t n, std::atomic<int>& state) {
      os::tFpuGuard fpu;
      float* io[2] = {a.data(), b.data()};
      state = 1;
      core.Process(io, io, static_cast<int32_t>(n), true);
      state = 2;
    };
    std::atomic<int> onOld{0}, onNew{0}, oldStateAtSecond{-1};
    std::thread first(call, shortCall, std::ref(onOld));
    while (onOld.load() == 0) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // inside the old engine by now
    std::atomic<int> newCallStateAtReturn{-1};
    std::thread change([&] {
      core.SetSampleRate(96000.0f);
      newCallStateAtReturn = onNew.load();
    });
    // Building the new engine takes a while on a loaded machine: start the second
    // call only once the new engine answers (its frame is twice as long).
    while (core.FrameLength() != 8192) std::this_thread::yield();
    std::thread second([&] {
      oldStateAtSecond = onOld.load();
      call(longCall, onNew);
    });
    first.join();
    change.join();
    second.join();
    EXPECT_EQ(onOld.load(), 2);
    if (oldStateAtSecond.load() != 1) continue;  // the first call had ended already
    if (newCallStateAtReturn.load() == 1) return;
    ++(newCallStateAtReturn.load() == 2 ? late : early);
  }
  if (late + early == 0) GTEST_SKIP() << "the second call never started while the first ran (machine too loaded)";
  ADD_FAILURE() << "the change never returned while the call on the new engine ran: " << late
                << " times only after it ended, " << early << " times before it began";
}

// The stored values: switches as 0 or 1, NaN refused, the rest unclamped;
// the editor's writes are taken as its controls show them.
TEST(Core, ParametersAreStoredAsSent) {
  TQuellarCore core(44100.0f);
  EXPECT_EQ(core.ReadParameters().Values, tParameterValues().Values);  // the table's defaults
  const struct {
    int index;
    float sent, stored;
  } cases[] = {{kIsolate, 0.7f, 1.0f}, {kIsolate, 0.5f, 0.0f},   {kGain, 1.5f, 1.5f},
               {kGain, NAN, 1.5f},     {kBassCutoff, -0.2f, -0.2f}, {-1, 0.3f, 0.0f}};
  for (const auto& c : cases) {
    core.SetParameter(c.index, c.sent);
    EXPECT_EQ(core.Parameter(c.index), c.stored) << c.index;
  }
  EXPECT_EQ(core.WriteParameter(kEnableLifter, 0.9f), 1.0f);
  EXPECT_EQ(core.ReadParameters()[kEnableLifter], 1.0f);
}

}  // namespace
