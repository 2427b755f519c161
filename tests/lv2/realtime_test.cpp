// run allocates nothing: malloc and friends are interposed for this test binary
// (the DSP binary, loaded later, calls these) and counted only while the flag is
// up on the calling thread.
#include <malloc.h>

#include <atomic>

#include "lv2_host.h"

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void* __libc_memalign(size_t, size_t);
extern "C" void __libc_free(void*);

namespace {
thread_local bool tCounting = false;
std::atomic<long> gAllocations{0};
inline void Count() {
  if (tCounting) gAllocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
extern "C" {
void* malloc(size_t n) {
  Count();
  return __libc_malloc(n);
}
void* calloc(size_t a, size_t b) {
  Count();
  return __libc_calloc(a, b);
}
void* realloc(void* p, size_t n) {
  Count();
  return __libc_realloc(p, n);
}
void* memalign(size_t a, size_t n) {
  Count();
  return __libc_memalign(a, n);
}
int posix_memalign(void** p, size_t a, size_t n) {
  Count();
  *p = __libc_memalign(a, n);
  return *p ? 0 : 12;
}
void* aligned_alloc(size_t a, size_t n) {
  Count();
  return __libc_memalign(a, n);
}
void free(void* p) {
  Count();
  __libc_free(p);
}
}
#define QUELLAR_COUNTING_ALLOCATOR 1
#endif

using namespace lv2test;
using namespace quellar;

// From the first run on: any block length (long ones too), control changes in
// every unit, a deactivate and activate in between.
TEST_F(Lv2Test, RunAllocatesNothing) {
#ifndef QUELLAR_COUNTING_ALLOCATOR
  GTEST_SKIP() << "the sanitizer owns malloc in this build";
#else
  auto fx = Started(44100);
  const tStereo in = Noise(4915 * 12, 4);
  tStereo out(in.size());
  const uint32_t lengths[] = {0, 1, 512, 4915, 8192, 20000};
  gAllocations = 0;
  tCounting = true;
  size_t pos = 0;
  int step = 0;
  for (const uint32_t n : lengths)
    for (int k = 0; k < 2 && pos + n <= in.size(); ++k, ++step) {
      fx->Set(kEnableLifter, float(step % 2));
      fx->Set(kIsolate, float(step / 2 % 2));
      fx->Set(kGain, -3.0f * float(step));
      fx->Set(kBassCutoff, 60.0f + 10.0f * float(step));
      fx->Set(kCentreWidth, float(step));
      fx->Run(in.ch[0].data() + pos, in.ch[1].data() + pos, out.ch[0].data() + pos, out.ch[1].data() + pos, n);
      pos += n;
    }
  fx->Deactivate();
  fx->Activate();
  fx->Run(in.ch[0].data(), in.ch[1].data(), out.ch[0].data(), out.ch[1].data(), 4096);
  tCounting = false;
  EXPECT_EQ(gAllocations.load(), 0);
#endif
}
