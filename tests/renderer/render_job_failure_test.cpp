// A job that fails half-way, however it fails (here: memory running out at any of its
// allocations), ends that job only: a one-line reason, no output, no temporary.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "support/tool_runner.h"
#include "renderer/lib/atomic_output_file.h"
#include "renderer/lib/plugin_library.h"
#include "renderer/lib/render_job.h"

namespace {

// Allocations through operator new on this thread fail from the n-th on (0: never).
thread_local long tFailFrom = 0;
thread_local long tAllocations = 0;

void* Allocate(std::size_t n) {
  if (tFailFrom > 0 && ++tAllocations >= tFailFrom) throw std::bad_alloc();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(RenderJobFailure, MemoryRunningOutAnywhereEndsTheJobCleanly) {
  tooltest::tTempDir dir;
  tooltest::WriteAudio(dir / "in.wav", tooltest::MakeSignal(0x010002, 44100, 2, 20000, 0.3f));
  const std::vector<std::string> before = dir.List();
  const qhost::tPluginLibrary none;  // the offline separator needs no plug-in
  const qhost::tJob job{dir / "in.wav", {{dir / "in.instrumental.wav", {}}, {dir / "in.centre.wav", {{"Isolate", 1}}}}};
  qhost::tJobOptions options;
  options.quality = qhost::tQuality::High;
  int failed = 0;
  for (long at = 1; at < 100000000; at += at < 64 ? 1 : at / 4) {
    SCOPED_TRACE(at);
    qhost::tJobReport report;
    std::string error;
    tAllocations = 0;
    tFailFrom = at;
    const bool ok = qhost::RunJob(none, job, options, &report, &error);
    tFailFrom = 0;
    if (ok) break;  // past the job's last allocation
    ++failed;
    ASSERT_EQ(error, "out of memory");
    EXPECT_EQ(dir.List(), before);
  }
  EXPECT_GT(failed, 20);
  EXPECT_EQ(dir.List().size(), before.size() + 2);
}

// Both stems of a song are replaced together or not at all: when the second cannot be
// renamed into place, the first destination gets its old file back.
TEST(RenderJobFailure, StemsAreCommittedTogetherOrNotAtAll) {
  tooltest::tTempDir dir;
  std::ofstream(dir / "a.wav") << "old a";
  mkdir((dir / "b.wav").c_str(), 0755);
  std::ofstream(dir / "b.wav/inside") << "a folder in the way of the rename";
  const std::vector<std::string> before = dir.List();
  qhost::tAtomicOutputFile a, b;
  std::string error;
  ASSERT_TRUE(a.Create(dir / "a.wav", &error)) << error;
  ASSERT_TRUE(b.Create(dir / "b.wav", &error)) << error;
  ASSERT_EQ(write(a.Fd(), "new a", 5), 5);
  ASSERT_EQ(write(b.Fd(), "new b", 5), 5);
  EXPECT_FALSE(qhost::CommitTogether({&a, &b}, &error));
  EXPECT_NE(error.find("cannot write " + dir / "b.wav"), std::string::npos) << error;
  EXPECT_EQ(tooltest::ReadBytes(dir / "a.wav"), "old a");
  EXPECT_EQ(dir.List(), before);
}

}  // namespace
