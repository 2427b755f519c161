// A counting allocator for tests that check the audio path allocates nothing:
// malloc and friends are interposed for the test binary (a plug-in loaded later
// with dlopen calls these too) and counted while tCounting is up on the calling
// thread. Include it in exactly one source file of a test binary. Under a
// sanitizer, which owns malloc, nothing is interposed and
// QUELLAR_COUNTING_ALLOCATOR stays undefined.
#pragma once

#include <malloc.h>

#include <atomic>
#include <cstddef>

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
