// In steady state the audio entries allocate nothing. malloc and friends are
// interposed for this test binary and counted only while the flag is up on the
// calling thread.
#include <malloc.h>

#include <atomic>

#include "audio_support.h"
#include "plugin_fixture.h"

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

TEST_F(PluginTest, SteadyStateAllocatesNothing) {
#ifndef QUELLAR_COUNTING_ALLOCATOR
  GTEST_SKIP() << "the sanitizer owns malloc in this build";
#else
  fx_->Start(44100.0f, 512);
  const tStereo in = Noise(4915 * 6, 4);
  // At the creation rate, and after rate changes that resize the engine.
  for (float rate : {44100.0f, 96000.0f, 192000.0f}) {
    fx_->Suspend();
    fx_->Dispatch(vst2::effSetSampleRate, 0, 0, nullptr, rate);
    fx_->Resume();
    for (bool lifter : {false, true})
      for (bool isolate : {false, true}) {
        fx_->SetParameter(9, lifter ? 1.0f : 0.0f);
        fx_->SetParameter(0, isolate ? 1.0f : 0.0f);
        RenderFixed(*fx_, in, 512);  // warm-up
        std::vector<float> a(in.ch[0]), b(in.ch[1]), c(in.size()), d(in.size());
        gAllocations = 0;
        tCounting = true;
        for (size_t pos = 0; pos + 512 <= in.size(); pos += 512) {
          float* ins[2] = {a.data() + pos, b.data() + pos};
          float* outs[2] = {c.data() + pos, d.data() + pos};
          fx_->ProcessReplacing(ins, outs, 512);
          fx_->Process(ins, outs, 512);
        }
        fx_->Suspend();  // a transport stop on the audio thread, as some hosts do
        fx_->Resume();
        float* ins[2] = {a.data(), b.data()};
        float* outs[2] = {c.data(), d.data()};
        fx_->ProcessReplacing(ins, outs, 4096);
        tCounting = false;
        EXPECT_EQ(gAllocations.load(), 0) << "rate " << rate << " lifter " << lifter << " isolate " << isolate;
      }
  }
#endif
}
