// Life cycle: many instances, many loads, the start-up orders hosts use and some they
// should not, and instances on several threads.
#include <dirent.h>
#include <malloc.h>

#include <thread>

#include "hosts/vst2-validate/groups.h"
#include "hosts/vst2-validate/host.h"
#include "hosts/vst2-validate/x_session.h"

// Weak, so the program links without a sanitizer runtime; the symbol's address is then null, which
// AllocatedBytes tests before calling it.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace vv {

namespace {

long long AllocatedBytes() {
  if (__sanitizer_get_current_allocated_bytes) return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
  // Blocks served by mmap are not part of uordblks, so hblkhd is added; without it a leak of large
  // buffers would not show.
  const struct mallinfo2 mi = mallinfo2();
  return static_cast<long long>(mi.uordblks + mi.hblkhd);
}

// A few blocks of noise through a started instance, checked.
void Exercise(tInstance& fx, tAudioRig& rig, int blocks, int frames) {
  for (int i = 0; i < blocks; ++i) rig.Block(fx, tSignal::Noise(3), frames, eMode::kReplacing);
}

// The library stays loaded throughout, so what the counts show belongs to creating, running and
// closing instances. The rig is also made once, outside the cycles, and its buffers do not enter
// the growth.
void CreateClose(tCase& c) {
  const int cycles = Validator().Scaled(1000, 50);
  tPlugin plugin;
  if (!plugin.Load(c)) return;
  const tPluginInfo& info = Validator().Info();
  tAudioRig rig(info.numInputs, info.numOutputs, 512);
  // False means that no instance could be made; NewInstance has then already failed the case.
  auto cycle = [&] {
    auto fx = plugin.NewInstance(c);
    if (!fx) return false;
    fx->Start(44100.0f, 512);
    Exercise(*fx, rig, 1, 512);
    fx->Suspend();
    fx->Close();
    return true;
  };
  Stage("warm-up cycles");
  // Ten cycles before the baseline let one-time allocations, threads and descriptors settle, which
  // would otherwise count as growth.
  for (int i = 0; i < 10; ++i)
    if (!cycle()) return;
  const long long bytesBefore = AllocatedBytes();
  const int threadsBefore = CountEntries("/proc/self/task");
  const int fdsBefore = CountEntries("/proc/self/fd");
  for (int i = 0; i < cycles; ++i) {
    Stage("create/close cycle %d", i + 1);
    if (!cycle()) return;
  }
  Stage("after the cycles");
  // Taken before Report and the checks, whose own allocations would blur the figure.
  const long long growth = AllocatedBytes() - bytesBefore;
  rig.Report(c, "blocks");
  // Allows 64 bytes per cycle: 1000 cycles may grow by 64000 bytes in all. A negative growth
  // passes.
  c.Check(growth <= 64LL * cycles, "memory in use grew by %lld bytes over %d cycles (%lld per instance)", growth,
          cycles, growth / cycles);
  c.Check(CountEntries("/proc/self/task") == threadsBefore, "threads left running: %d -> %d", threadsBefore,
          CountEntries("/proc/self/task"));
  c.Check(CountEntries("/proc/self/fd") == fdsBefore, "descriptors left open: %d -> %d", fdsBefore,
          CountEntries("/proc/self/fd"));
  c.Note("%d cycles, memory in use %+lld bytes", cycles, growth);
}

// Unlike CreateClose, this loads the library anew in each cycle, since plugin lives inside the
// loop body. A cycle with faulty audio ends the case at once, before the thread and descriptor
// checks.
void LoadUnload(tCase& c) {
  const int cycles = Validator().Scaled(100, 10);
  const tPluginInfo& info = Validator().Info();
  const bool hasEditor = (info.flags & vst2::effFlagsHasEditor) != 0;
  const bool gui = hasEditor && !Validator().Options().skipGui;
  tXSession x;
  if (gui) {
    std::string why;
    if (!tXSession::Available(&why)) {
      c.Fail("%s", why.c_str());
      return;
    }
    if (!x.Open(c)) return;
  }
  // The X session is opened before the baselines are taken, so its own descriptors are in both
  // counts.
  const uint64_t errorsBefore = XErrorCount();
  const int threadsBefore = CountEntries("/proc/self/task");
  const int fdsBefore = CountEntries("/proc/self/fd");
  int editorCycles = 0;
  for (int i = 0; i < cycles; ++i) {
    Stage("load/unload cycle %d", i + 1);
    tPlugin plugin;
    if (!plugin.Load(c)) return;
    auto fx = plugin.NewInstance(c);
    if (!fx) return;
    fx->Start(48000.0f, 256);
    tAudioRig rig(info.numInputs, info.numOutputs, 256);
    Exercise(*fx, rig, 4, 256);
    if (!rig.Report(c, "blocks")) return;
    if (gui) {
      int w = 0, h = 0;
      if (!EditorRect(*fx, &w, &h)) w = 640, h = 480;
      const Window parent = x.NewParent(w, h);
      fx->Dispatch(vst2::effEditOpen, 0, 0, reinterpret_cast<void*>(parent));
      EditorIdle(*fx, x, 3, 2);
      // The editor closes while its parent window still exists; the window is destroyed only
      // afterwards.
      fx->Dispatch(vst2::effEditClose);
      x.Destroy(parent);
      ++editorCycles;
    }
    fx->Suspend();
    fx->Close();
    // The instance goes while its library is still there: plugin is destroyed at the end of the
    // pass.
    fx.reset();
  }
  Stage("after the cycles");
  c.Check(CountEntries("/proc/self/task") == threadsBefore, "threads still running after unloading: %d -> %d",
          threadsBefore, CountEntries("/proc/self/task"));
  c.Check(CountEntries("/proc/self/fd") == fdsBefore, "descriptors still open after unloading: %d -> %d", fdsBefore,
          CountEntries("/proc/self/fd"));
  if (gui) ReportX(c, errorsBefore, static_cast<uint64_t>(editorCycles));
  c.Note("%d cycles%s", cycles,
         gui         ? " with the editor"
         : hasEditor ? " (editor skipped: --skip-gui)"
                     : " (no editor)");
}

struct tOrder {
  const char* name;
  // Each step: 'o' open, 'r' rate 44100, 'R' rate 96000, 'b' block 512, 'B' block 64,
  // '+' resume, '-' suspend, 'p' process 4 blocks, 'g' editor rect, 'P' program 0, 'n' name queries.
  const char* steps;
};

// Traced for "orb+p-RB+p-": open, 44100 Hz, blocks of 512, resume, four blocks, suspend; then
// 96000 Hz, blocks of 64, resume, four more, suspend.
const tOrder kHostOrders[] = {
    {"open, rate, block, resume", "orb+p-"},    {"rate and block before open", "rbo+p-"},
    {"no rate or block at all", "o+p-"},        {"rate change while suspended", "orb+p-RB+p-"},
    {"queries first, then start", "ngPorb+p-"}, {"suspend/resume between runs", "orb+p-+p-+p-"},
};

// In "orb+pRpBp-" the rate and then the block size change with no suspend between; the last four
// blocks are 64 samples long.
const tOrder kOddOrders[] = {
    {"process before resume", "orbp+p-"}, {"process before open", "po+p-"},
    {"double suspend", "orb+p--p"},       {"double resume", "orb++p-"},
    {"close without suspend", "orb+p"},   {"rate change while running", "orb+pRpBp-"},
};

// Interprets one string on a fresh instance of the shared library. Close follows the last step
// whatever it was, so the strings have no letter for it and "orb+p" closes a running instance.
void RunOrder(tCase& c, tPlugin& plugin, const tOrder& order) {
  const tPluginInfo& info = Validator().Info();
  auto fx = plugin.NewInstance(c);
  if (!fx) return;
  tAudioRig rig(info.numInputs, info.numOutputs, 512);
  // Tracks the size last announced, so 'p' plays blocks of that length. Orders that process
  // without announcing one get 512, which is also the rig's capacity.
  int block = 512;
  bool resumed = false;
  for (const char* s = order.steps; *s; ++s) {
    Stage("%s, step '%c'", order.name, *s);
    switch (*s) {
      case 'o': fx->Dispatch(vst2::effOpen); break;
      case 'r': fx->Dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 44100.0f); break;
      case 'R': fx->Dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 96000.0f); break;
      case 'b': fx->Dispatch(vst2::effSetBlockSize, 0, block = 512); break;
      case 'B': fx->Dispatch(vst2::effSetBlockSize, 0, block = 64); break;
      case '+': fx->Resume(), resumed = true; break;
      case '-': fx->Suspend(), resumed = false; break;
      case 'p': {
        // A plug-in that was never resumed owes no output, only no harm.
        const uint64_t lost = rig.lostSamples;
        Exercise(*fx, rig, 4, block);
        // Only the count of unwritten samples is wound back; overwritten guards, changed inputs
        // and NaN, Inf or subnormal output from these blocks still reach the report.
        if (!resumed) rig.lostSamples = lost;
        break;
      }
      case 'g': {
        vst2::ERect* r = nullptr;
        fx->Dispatch(vst2::effEditGetRect, 0, 0, &r);
        break;
      }
      case 'P': fx->Dispatch(vst2::effSetProgram, 0, 0); break;
      case 'n':
        fx->Text(vst2::effGetEffectName, 0);
        fx->Text(vst2::effGetProgramName, 0);
        for (int i = 0; i < fx->Params(); ++i) fx->Text(vst2::effGetParamName, i);
        break;
    }
  }
  fx->Close();
  rig.Report(c, order.name);
}

void Orders(tCase& c, const tOrder* orders, size_t count) {
  tPlugin plugin;
  if (!plugin.Load(c)) return;
  for (size_t i = 0; i < count; ++i) RunOrder(c, plugin, orders[i]);
  c.Note("%zu orders", count);
}

// Three rounds run on one library, so a later round also meets whatever an earlier abrupt close
// left in it.
void CloseWithEditorOpen(tCase& c) {
  const tPluginInfo& info = Validator().Info();
  if (!(info.flags & vst2::effFlagsHasEditor)) return c.Skip("the plug-in has no editor");
  if (Validator().Options().skipGui) return c.Skip("--skip-gui");
  std::string why;
  if (!tXSession::Available(&why)) return c.Fail("%s", why.c_str());
  tXSession x;
  if (!x.Open(c)) return;
  const uint64_t errorsBefore = XErrorCount();
  tPlugin plugin;
  if (!plugin.Load(c)) return;
  for (int i = 0; i < 3; ++i) {
    Stage("close with the editor open, round %d", i + 1);
    auto fx = plugin.NewInstance(c);
    if (!fx) return;
    fx->Start(44100.0f, 512);
    int w = 0, h = 0;
    if (!EditorRect(*fx, &w, &h)) w = 640, h = 480;
    const Window parent = x.NewParent(w, h);
    fx->Dispatch(vst2::effEditOpen, 0, 0, reinterpret_cast<void*>(parent));
    EditorIdle(*fx, x, 3, 2);
    fx->Close();  // no effEditClose, no suspend
    x.Sync();
    x.Destroy(parent);
  }
  ReportX(c, errorsBefore, 3);
}

// Renders the same noise alone and then on eight threads at once, each instance with its own rig;
// state shared between instances shows up as differing bits.
void InstancesOnThreads(tCase& c) {
  constexpr int kThreads = 8;
  const int blocks = Validator().Scaled(400, 40);
  constexpr int kFrames = 256;
  const tPluginInfo& info = Validator().Info();
  tPlugin plugin;
  if (!plugin.Load(c)) return;
  // Each rig starts at position 0 and the noise depends only on seed, channel and position, so
  // every rig feeds identical input.
  auto render = [&](tInstance& fx, tAudioRig& rig) {
    rig.Record(true);
    for (int b = 0; b < blocks; ++b) rig.Block(fx, tSignal::Noise(11), kFrames, eMode::kReplacing);
  };
  Stage("reference instance");
  auto ref = plugin.Started(c, 44100.0f, kFrames);
  if (!ref) return;
  tAudioRig refRig(info.numInputs, info.numOutputs, kFrames);
  render(*ref, refRig);
  std::vector<std::unique_ptr<tInstance>> fxs;
  std::vector<std::unique_ptr<tAudioRig>> rigs;
  // Instances and rigs are all made here, before the first thread starts, so the threads only read
  // the two vectors.
  for (int t = 0; t < kThreads; ++t) {
    fxs.push_back(plugin.Started(c, 44100.0f, kFrames));
    if (!fxs.back()) return;
    rigs.push_back(std::make_unique<tAudioRig>(info.numInputs, info.numOutputs, kFrames));
  }
  Stage("8 instances on 8 threads");
  std::vector<std::thread> threads;
  // t is captured by value, since the loop changes it while earlier threads are already running.
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] { render(*fxs[static_cast<size_t>(t)], *rigs[static_cast<size_t>(t)]); });
  // After the joins the rigs belong to this thread again, and Report can read them without a lock.
  for (auto& th : threads) th.join();
  refRig.Report(c, "reference");
  for (int t = 0; t < kThreads; ++t) {
    tAudioRig& rig = *rigs[static_cast<size_t>(t)];
    if (!rig.Report(c, "thread " + std::to_string(t))) continue;
    for (int ch = 0; ch < info.numOutputs; ++ch) {
      size_t at = 0;
      if (!SameBits(rig.Recorded(ch), refRig.Recorded(ch), &at)) {
        c.Fail("instance %d, channel %d differs from the lone instance at sample %zu", t, ch, at);
        break;
      }
    }
  }
  c.Note("%d blocks of %d on each", blocks, kFrames);
}

}  // namespace

void RunLifecycleGroup(tValidator& v) {
  v.Run("lifecycle", std::to_string(v.Scaled(1000, 50)) + " create/close cycles", 240, CreateClose);
  v.Run("lifecycle", std::to_string(v.Scaled(100, 10)) + " load/unload cycles, editor opened between", 240, LoadUnload);
  v.Run("lifecycle", "start-up orders of hosts", 60, [](tCase& c) { Orders(c, kHostOrders, std::size(kHostOrders)); });
  v.Run("lifecycle", "odd orders", 60, [](tCase& c) { Orders(c, kOddOrders, std::size(kOddOrders)); });
  v.Run("lifecycle", "close with the editor open", 60, CloseWithEditorOpen);
  v.Run("lifecycle", "8 instances on 8 threads match one instance bit for bit", 120, InstancesOnThreads);
}

}  // namespace vv
