// Threads and parameters: parameter and text calls from two threads while a third
// processes audio; parameter round trips; a host's save and restore of every value.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "hosts/vst2-validate/groups.h"
#include "hosts/vst2-validate/host.h"

namespace vv {

namespace {

constexpr size_t kTextBound = 64;

// Each storm thread owns one, so texts asked for at the same time cannot overwrite each other.
struct tTextProbe {
  char bytes[kTextBound + 32];
  // Asks for a text into a 64-byte bound with guard bytes behind it; false on an overrun
  // or a missing terminating zero.
  bool Ask(tInstance& fx, int32_t opcode, int32_t index) {
    // Zeroed first, so an opcode that writes nothing counts as an empty, terminated text. The
    // longest text that passes is 63 characters and its zero.
    std::memset(bytes, 0, kTextBound);
    std::memset(bytes + kTextBound, 0x5A, sizeof bytes - kTextBound);
    fx.Dispatch(opcode, index, 0, bytes);
    for (size_t i = kTextBound; i < sizeof bytes; ++i)
      if (bytes[i] != 0x5A) return false;
    return std::memchr(bytes, 0, kTextBound) != nullptr;
  }
};

// One thread renders while two set and read the same parameters of the same instance. Values read
// back are checked only for being finite: the other thread may have set something else in between,
// so they cannot be compared with what was written.
void StormWhileAudio(tCase& c) {
  const tPluginInfo& info = Validator().Info();
  tPlugin plugin;
  auto fx = plugin.Started(c, 44100.0f, 32);
  if (!fx) return;
  const auto duration = std::chrono::milliseconds(Validator().Scaled(3000, 300));
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> badTexts{0}, badValues{0}, paramCalls{0};
  // Belongs to the audio thread until that is joined, since Block updates counters and position
  // without a lock.
  tAudioRig rig(info.numInputs, info.numOutputs, 32);
  Stage("audio in blocks of 32 against two parameter threads");
  std::thread audio([&] {
    while (!stop.load(std::memory_order_relaxed)) rig.Block(*fx, tSignal::Noise(2), 32, eMode::kReplacing);
  });
  auto storm = [&](uint64_t seed) {
    // Generator and probe are local to each thread; seeds one apart give the two threads different
    // values.
    tRandom random(seed);
    tTextProbe probe;
    while (!stop.load(std::memory_order_relaxed)) {
      for (int i = 0; i < info.numParams; ++i) {
        fx->SetParameter(i, random.Unit());
        const float v = fx->GetParameter(i);
        if (!std::isfinite(v)) badValues.fetch_add(1);
        for (int32_t op : {vst2::effGetParamDisplay, vst2::effGetParamName, vst2::effGetParamLabel})
          if (!probe.Ask(*fx, op, i)) badTexts.fetch_add(1);
        paramCalls.fetch_add(5);
      }
      // Without parameters the loop has no calls to make, so it yields on each turn until stopped.
      if (info.numParams == 0) std::this_thread::yield();
    }
  };
  std::thread a(storm, Validator().Options().seed), b(storm, Validator().Options().seed + 1);
  std::this_thread::sleep_for(duration);
  stop = true;
  // All three threads are joined before the rig and the totals are read, so the report sees final
  // numbers.
  a.join();
  b.join();
  audio.join();
  rig.Report(c, "audio during the storm");
  c.Check(badTexts == 0, "%llu texts overran 64 bytes or lacked their terminating zero",
          static_cast<unsigned long long>(badTexts.load()));
  c.Check(badValues == 0, "getParameter gave %llu non-finite values",
          static_cast<unsigned long long>(badValues.load()));
  c.Note("%llu audio blocks, %llu parameter and text calls", static_cast<unsigned long long>(rig.blocks),
         static_cast<unsigned long long>(paramCalls.load()));
}

// A plug-in may round what it is given: a two-way switch set to 0.25 may read back 0. What must
// hold is that setting the value read gives the same bits again, or a host's saved state could
// drift with each restore.
void RoundTrips(tCase& c) {
  const tPluginInfo& info = Validator().Info();
  if (info.numParams == 0) return c.Skip("no parameters");
  tPlugin plugin;
  auto fx = plugin.Started(c, 44100.0f, 512);
  if (!fx) return;
  tRandom random(Validator().Options().seed);
  int failures = 0;
  for (int i = 0; i < info.numParams; ++i) {
    std::vector<float> values = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    for (int k = 0; k < Validator().Scaled(10, 2); ++k) values.push_back(random.Unit());
    for (float v : values) {
      Stage("parameter %d, value %g", i, static_cast<double>(v));
      fx->SetParameter(i, v);
      const float g1 = fx->GetParameter(i);
      fx->SetParameter(i, g1);
      const float g2 = fx->GetParameter(i);
      // Written as a negation so that NaN, for which both comparisons are false, lands here too.
      // failures is shared by all parameters and stops the messages after five.
      if (!(g1 >= 0.0f && g1 <= 1.0f) && failures++ < 5)
        c.Fail("parameter %d: set %g, read back %g, outside 0..1", i, static_cast<double>(v), static_cast<double>(g1));
      else if (std::memcmp(&g1, &g2, sizeof g1) != 0 && failures++ < 5)
        c.Fail("parameter %d: set %g, read %g; setting that read %g (not stable)", i, static_cast<double>(v),
               static_cast<double>(g1), static_cast<double>(g2));
    }
  }
  c.Note("%d parameters", info.numParams);
}

// Does what a host does with a saved project: reads every value from one instance, sets them on
// another, then compares values, display texts and audio. With no parameters the audio comparison
// still runs.
void SaveRestore(tCase& c) {
  const tPluginInfo& info = Validator().Info();
  tPlugin plugin;
  if (!plugin.Load(c)) return;
  auto a = plugin.NewInstance(c);
  auto b = a ? plugin.NewInstance(c) : nullptr;
  if (!b) return;
  a->Dispatch(vst2::effOpen);
  b->Dispatch(vst2::effOpen);
  tRandom random(Validator().Options().seed * 7 + 1);
  for (int i = 0; i < info.numParams; ++i) a->SetParameter(i, random.Unit());
  Stage("saving and restoring");
  std::vector<float> saved(static_cast<size_t>(info.numParams));
  // Saves what the plug-in reports, not the random numbers set above, so rounding by the plug-in
  // is not taken for a fault.
  for (int i = 0; i < info.numParams; ++i) saved[static_cast<size_t>(i)] = a->GetParameter(i);
  for (int i = 0; i < info.numParams; ++i) b->SetParameter(i, saved[static_cast<size_t>(i)]);
  int failures = 0;
  for (int i = 0; i < info.numParams; ++i) {
    const float r = b->GetParameter(i);
    if (std::memcmp(&r, &saved[static_cast<size_t>(i)], sizeof r) != 0 && failures++ < 5)
      c.Fail("parameter %d: saved %g, restored as %g", i, static_cast<double>(saved[static_cast<size_t>(i)]),
             static_cast<double>(r));
    const std::string ta = a->Text(vst2::effGetParamDisplay, i, 64), tb = b->Text(vst2::effGetParamDisplay, i, 64);
    if (ta != tb && failures++ < 5)
      c.Fail("parameter %d: display \"%s\" before saving, \"%s\" after restoring", i, ta.c_str(), tb.c_str());
  }
  Stage("audio of the saved and the restored instance");
  a->Start(44100.0f, 512);
  b->Start(44100.0f, 512);
  tAudioRig ra(info.numInputs, info.numOutputs, 512), rb(info.numInputs, info.numOutputs, 512);
  ra.Record(true);
  rb.Record(true);
  const int blocks = Validator().Scaled(100, 40);
  // Both rigs start at position 0 with the same noise, so the instances get identical input and
  // the outputs can be compared bit for bit.
  for (int k = 0; k < blocks; ++k) {
    ra.Block(*a, tSignal::Noise(6), 512, eMode::kReplacing);
    rb.Block(*b, tSignal::Noise(6), 512, eMode::kReplacing);
  }
  ra.Report(c, "saved instance");
  rb.Report(c, "restored instance");
  for (int ch = 0; ch < info.numOutputs; ++ch) {
    size_t at = 0;
    if (!SameBits(ra.Recorded(ch), rb.Recorded(ch), &at))
      c.Fail("channel %d: the restored instance sounds different from sample %zu on", ch, at);
  }
  c.Note("%d values", info.numParams);
}

}  // namespace

void RunThreadsGroup(tValidator& v) {
  v.Run("threads", "parameters and texts from two threads while audio runs", 120, StormWhileAudio);
  v.Run("threads", "parameter round trips are stable", 60, RoundTrips);
  v.Run("threads", "save and restore of every value, texts and audio alike", 60, SaveRestore);
}

}  // namespace vv
