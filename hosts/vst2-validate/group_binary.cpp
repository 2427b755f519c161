// Binary: what the library exports, and that loading it does nothing but load.
#include <dirent.h>
#include <dlfcn.h>
#include <time.h>

#include <set>

#include "hosts/vst2-validate/elf_exports.h"
#include "hosts/vst2-validate/groups.h"
#include "hosts/vst2-validate/host.h"
#include "hosts/vst2-validate/rt_interposer.h"

namespace vv {

namespace {

// Tests the plug-in binary in four ways: it reads the exported symbols from the file, opens the
// library directly with dlopen, loads it through the host's own loader while load activity is
// counted, and compares the effect records of two live instances. The tests share nothing but the
// validator's options and the plug-in facts in Info(), so they can run in any order. Each one
// reports through its tCase and returns early when a failed load leaves nothing to examine.
void Exports(tCase& c) {
  const std::string path = Validator().Options().plugin;
  std::vector<tExportedSymbol> symbols;
  std::string error;
  if (!ReadExports(path, &symbols, &error)) {
    c.Fail("%s", error.c_str());
    return;
  }
  const std::set<std::string> entries = {"VSTPluginMain", "main"};
  // The C runtime's start files contribute these two, so they do not count against the plug-in.
  const std::set<std::string> toolchain = {"_init", "_fini"};
  std::set<std::string> found;
  std::string others;
  int otherCount = 0;
  for (const auto& s : symbols) {
    if (!s.code || toolchain.count(s.name)) continue;
    if (entries.count(s.name)) {
      found.insert(s.name);
    } else {
      // Counts each extra function but names only the first five: with seven, the message says 7,
      // lists five names and ends in ", ...".
      if (++otherCount <= 5) others += (others.empty() ? "" : ", ") + s.name;
    }
  }
  c.Check(!found.empty(), "exports neither VSTPluginMain nor main");
  c.Check(otherCount == 0, "exports %d other functions (%s%s)", otherCount, others.c_str(),
          otherCount > 5 ? ", ..." : "");
  std::string list;
  for (const auto& f : found) list += (list.empty() ? "" : " and ") + f;
  c.Note("exports %s", list.c_str());
}

void ResolvesEverything(tCase& c) {
  const std::string path = Validator().Options().plugin;
  // dlopen looks up a name without a slash in the library search path, so "a.so" has to become
  // "./a.so". RTLD_NOW makes an unresolved function fail here instead of at its first call.
  void* h = dlopen(path.find('/') == std::string::npos ? ("./" + path).c_str() : path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* why = dlerror();
    c.Fail("dlopen with RTLD_NOW failed: %s", why ? why : "?");
    return;
  }
  void* entry = dlsym(h, "VSTPluginMain");
  if (!entry) entry = dlsym(h, "main");
  c.Check(entry != nullptr, "no entry found by dlsym");
  dlclose(h);
}

void LoadingIsQuiet(tCase& c) {
  if (!rt::WatchesLoads()) {
    c.Skip("this build does not watch loads (real-time sanitizer build)");
    return;
  }
  // Both /proc counts are taken outside the watched span, here and after WatchLoads(false), so the
  // validator's own directory reads cannot add to the load counters.
  const int threadsBefore = CountEntries("/proc/self/task");
  const int fdsBefore = CountEntries("/proc/self/fd");
  rt::WatchLoads(true);
  qhost::tPluginLibrary library;
  std::string error;
  const bool loaded = library.Load(Validator().Options().plugin, &error);
  struct timespec ts {
    0, 100000000
  };
  nanosleep(&ts, nullptr);  // a thread started by a constructor has time to show
  // Watching ends before the result is looked at, so the failure path below does not leave it
  // switched on.
  rt::WatchLoads(false);
  if (!loaded) {
    c.Fail("%s", error.c_str());
    return;
  }
  const rt::tLoadCounts counts = rt::LoadCounts();
  const int threadsAfter = CountEntries("/proc/self/task");
  const int fdsAfter = CountEntries("/proc/self/fd");
  // The counter catches a thread that has already ended again; the comparison of running threads
  // catches one the counter did not see.
  c.Check(counts.threads == 0 && threadsAfter == threadsBefore,
          "loading started threads (%llu created, %d -> %d running)", (unsigned long long)counts.threads, threadsBefore,
          threadsAfter);
  c.Check(counts.files == 0, "loading opened %llu files", (unsigned long long)counts.files);
  c.Check(counts.sockets == 0, "loading made %llu sockets or connections", (unsigned long long)counts.sockets);
  c.Check(fdsAfter == fdsBefore, "loading left %d descriptors open", fdsAfter - fdsBefore);
}

void RecordComplete(tCase& c) {
  tPlugin plugin;
  if (!plugin.Load(c)) return;
  auto a = plugin.NewInstance(c);
  auto b = plugin.NewInstance(c);
  if (!a || !b) return;
  const vst2::AEffect* e = a->Raw();
  // Both instances are alive here, so equal addresses mean a shared record and not memory reused
  // after a close.
  c.Check(a->Raw() != b->Raw(), "two instances share one effect record");
  c.Check(e->dispatcher && e->setParameter && e->getParameter && e->processReplacing,
          "an entry point of the record is null");
  c.Check((e->flags & vst2::effFlagsCanReplacing) != 0, "flags lack effFlagsCanReplacing (16)");
  c.Check(e->user == nullptr, "the host's user field is not null");
  c.Check(e->uniqueID != 0, "uniqueID is 0");
  c.Check(e->ioRatio == 1.0f || e->ioRatio == 0.0f, "ioRatio %g", e->ioRatio);
  // What Probe saw must not depend on the instance.
  const tPluginInfo& info = Validator().Info();
  c.Check(b->Raw()->numParams == info.numParams && b->Raw()->uniqueID == info.uniqueId &&
              b->Raw()->initialDelay == info.initialDelay,
          "a second instance reports other facts than the first");
}

}  // namespace

void RunBinaryGroup(tValidator& v) {
  v.Run("binary", "resolves every symbol at load (RTLD_NOW)", 30, ResolvesEverything);
  v.Run("binary", "exports the entry and no other code", 30, Exports);
  v.Run("binary", "loading starts no thread, opens no file or connection", 30, LoadingIsQuiet);
  v.Run("binary", "effect record is complete and per instance", 30, RecordComplete);
}

}  // namespace vv
