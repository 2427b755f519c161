/*
 * Counts allocations and blocking calls a thread makes while it is marked as inside the audio
 * callback, and the thread, file and socket calls made while loading is being watched. It defines
 * the C library's own function names: a wrapper bumps a counter, then forwards to the real
 * function. The callback mark belongs to one thread, so calls from other threads are left out,
 * while the load watch is one switch for the whole process. Address and thread sanitizer builds
 * count allocations through hooks instead, and realtime sanitizer builds leave out all wrappers.
 */
#include "hosts/vst2-validate/rt_interposer.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

#if defined(__has_feature)
#if __has_feature(realtime_sanitizer)
#define VV_RTSAN 1
#endif
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Clang reports these sanitizers through __has_feature and GCC through the macros tested below.
// Should both apply, the second definition is identical and therefore legal.
#define VV_SANITIZER_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VV_SANITIZER_ALLOCATOR 1
#endif

// The names must be unmangled and visible for calls from other loaded objects to bind to these
// definitions.
#define VV_EXPORT extern "C" __attribute__((visibility("default")))

namespace vv::rt {
namespace {

// A flag, not a depth: after two EnterCallback calls a single LeaveCallback already clears it. It
// needs no run-time initialisation, so malloc can read it very early in the process.
thread_local bool t_inside = false;
std::atomic<uint64_t> g_allocations{0};
std::atomic<uint64_t> g_locks{0};
std::atomic<bool> g_watching{false};
std::atomic<uint64_t> g_threads{0}, g_files{0}, g_sockets{0};

// Relaxed order is enough because the counter guards no other data. Unused in realtime sanitizer
// builds, hence the attribute.
[[maybe_unused]] inline void CountAllocation() {
  if (t_inside) g_allocations.fetch_add(1, std::memory_order_relaxed);
}
[[maybe_unused]] inline void CountLock() {
  if (t_inside) g_locks.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

// Marks the calling thread alone, so LeaveCallback must run on the same thread.
void EnterCallback() { t_inside = true; }
void LeaveCallback() { t_inside = false; }
// Two separate loads, not one snapshot: a callback running meanwhile may be seen in one number and
// not yet in the other.
tCounts CallbackCounts() {
  return {g_allocations.load(std::memory_order_relaxed), g_locks.load(std::memory_order_relaxed)};
}
void ResetCallbackCounts() {
  g_allocations.store(0);
  g_locks.store(0);
}
// The counters are zeroed before the switch goes on, so nothing counted under the new watch is
// wiped. Switching off leaves them alone, so LoadCounts can be read afterwards.
void WatchLoads(bool on) {
  if (on) {
    g_threads.store(0);
    g_files.store(0);
    g_sockets.store(0);
  }
  g_watching.store(on);
}
tLoadCounts LoadCounts() { return {g_threads.load(), g_files.load(), g_sockets.load()}; }

#if defined(VV_RTSAN)

// No wrappers exist in this build, so zero counts mean nothing here; these answers let callers
// tell that apart from a real zero.
bool CountsAllocations() { return false; }
bool CountsLocks() { return false; }
bool WatchesLoads() { return false; }
bool RealtimeSanitizer() { return true; }

#else

bool CountsLocks() { return true; }
bool WatchesLoads() { return true; }
bool RealtimeSanitizer() { return false; }

#if defined(VV_SANITIZER_ALLOCATOR)

// The sanitizer keeps its own malloc, and the hooks below do the counting.
bool CountsAllocations() { return true; }

}  // namespace vv::rt

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));

namespace vv::rt {
namespace {
void MallocHook(const volatile void*, size_t) { CountAllocation(); }
void FreeHook(const volatile void* p) {
  // Freeing null does no work, so it is not counted, as in the free wrapper.
  if (p) CountAllocation();
}
// Runs as a constructor, so the hooks are in place before main starts.
__attribute__((constructor)) void InstallHooks() { __sanitizer_install_malloc_and_free_hooks(MallocHook, FreeHook); }
}  // namespace

#else

bool CountsAllocations() { return true; }

#endif
#endif
}  // namespace vv::rt

#if !defined(VV_RTSAN)

namespace {

// Finds the next definition of the name after this object's own, which is the real function.
// Threads racing through the first call look up the same address and store the same value, so
// neither a lock nor a stronger memory order is needed. A lock here would go through the very
// wrappers that call this.
template <typename F>
F Next(std::atomic<F>& slot, const char* name) {
  F f = slot.load(std::memory_order_relaxed);
  if (!f) {
    f = reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
    slot.store(f, std::memory_order_relaxed);
  }
  return f;
}

// Variadic because the function types contain commas. For sleep it declares sleep_fn, s_sleep and
// real_sleep. The static slot starts from a constant, so it needs no initialisation guard, which
// could itself take a lock.
#define VV_FORWARD(name, ...)                      \
  using name##_fn = __VA_ARGS__;                   \
  static std::atomic<name##_fn> s_##name{nullptr}; \
  name##_fn real_##name = Next(s_##name, #name)

}  // namespace

using vv::rt::CountLock;

#if !defined(VV_SANITIZER_ALLOCATOR)
// The C library's allocator under its internal names: forwarding to these cannot recurse.
extern "C" void* __libc_malloc(size_t);
extern "C" void __libc_free(void*);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void* __libc_memalign(size_t, size_t);
extern "C" void* __libc_valloc(size_t);
extern "C" void* __libc_pvalloc(size_t);

using vv::rt::CountAllocation;

// Forwarding by internal name also avoids dlsym, which may allocate and so come back into this
// function before the real one is known.
VV_EXPORT void* malloc(size_t n) {
  CountAllocation();
  return __libc_malloc(n);
}
VV_EXPORT void free(void* p) {
  if (p) CountAllocation();
  __libc_free(p);
}
VV_EXPORT void* calloc(size_t n, size_t size) {
  CountAllocation();
  return __libc_calloc(n, size);
}
// Counts one per call, whether the block grows in place, moves or is newly made from a null
// pointer.
VV_EXPORT void* realloc(void* p, size_t n) {
  CountAllocation();
  return __libc_realloc(p, n);
}
VV_EXPORT void* memalign(size_t alignment, size_t n) {
  CountAllocation();
  return __libc_memalign(alignment, n);
}
VV_EXPORT void* aligned_alloc(size_t alignment, size_t n) {
  CountAllocation();
  return __libc_memalign(alignment, n);
}
VV_EXPORT void* valloc(size_t n) {
  CountAllocation();
  return __libc_valloc(n);
}
VV_EXPORT void* pvalloc(size_t n) {
  CountAllocation();
  return __libc_pvalloc(n);
}
// Reports failure by its return value and then leaves *out untouched. The call is counted even
// when the alignment is refused.
VV_EXPORT int posix_memalign(void** out, size_t alignment, size_t n) {
  CountAllocation();
  // Must be a power of two and a multiple of the pointer size. With 8-byte pointers 16 passes, 24
  // fails since 24 & 23 is 16, and 4 fails since 4 % 8 is 4.
  if (alignment == 0 || (alignment & (alignment - 1)) != 0 || alignment % sizeof(void*) != 0) return EINVAL;
  void* p = __libc_memalign(alignment, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
#endif

// Locks and waits.
VV_EXPORT int pthread_mutex_lock(pthread_mutex_t* m) {
  CountLock();
  VV_FORWARD(pthread_mutex_lock, int (*)(pthread_mutex_t*));
  return real_pthread_mutex_lock(m);
}
// Counted like a full lock although it does not wait.
VV_EXPORT int pthread_mutex_trylock(pthread_mutex_t* m) {
  CountLock();
  VV_FORWARD(pthread_mutex_trylock, int (*)(pthread_mutex_t*));
  return real_pthread_mutex_trylock(m);
}
VV_EXPORT int pthread_mutex_timedlock(pthread_mutex_t* m, const struct timespec* t) {
  CountLock();
  VV_FORWARD(pthread_mutex_timedlock, int (*)(pthread_mutex_t*, const struct timespec*));
  return real_pthread_mutex_timedlock(m, t);
}
VV_EXPORT int pthread_rwlock_rdlock(pthread_rwlock_t* l) {
  CountLock();
  VV_FORWARD(pthread_rwlock_rdlock, int (*)(pthread_rwlock_t*));
  return real_pthread_rwlock_rdlock(l);
}
VV_EXPORT int pthread_rwlock_wrlock(pthread_rwlock_t* l) {
  CountLock();
  VV_FORWARD(pthread_rwlock_wrlock, int (*)(pthread_rwlock_t*));
  return real_pthread_rwlock_wrlock(l);
}
VV_EXPORT int pthread_spin_lock(pthread_spinlock_t* l) {
  CountLock();
  VV_FORWARD(pthread_spin_lock, int (*)(pthread_spinlock_t*));
  return real_pthread_spin_lock(l);
}
VV_EXPORT int sem_wait(sem_t* s) {
  CountLock();
  VV_FORWARD(sem_wait, int (*)(sem_t*));
  return real_sem_wait(s);
}
VV_EXPORT int sem_timedwait(sem_t* s, const struct timespec* t) {
  CountLock();
  VV_FORWARD(sem_timedwait, int (*)(sem_t*, const struct timespec*));
  return real_sem_timedwait(s, t);
}

// Sleeping and waiting on descriptors.
VV_EXPORT int nanosleep(const struct timespec* t, struct timespec* rest) {
  CountLock();
  VV_FORWARD(nanosleep, int (*)(const struct timespec*, struct timespec*));
  return real_nanosleep(t, rest);
}
VV_EXPORT int clock_nanosleep(clockid_t clock, int flags, const struct timespec* t, struct timespec* rest) {
  CountLock();
  VV_FORWARD(clock_nanosleep, int (*)(clockid_t, int, const struct timespec*, struct timespec*));
  return real_clock_nanosleep(clock, flags, t, rest);
}
VV_EXPORT int usleep(useconds_t us) {
  CountLock();
  VV_FORWARD(usleep, int (*)(useconds_t));
  return real_usleep(us);
}
VV_EXPORT unsigned sleep(unsigned s) {
  CountLock();
  VV_FORWARD(sleep, unsigned (*)(unsigned));
  return real_sleep(s);
}
// A zero timeout, which returns at once, counts as well.
VV_EXPORT int poll(struct pollfd* fds, nfds_t n, int timeout) {
  CountLock();
  VV_FORWARD(poll, int (*)(struct pollfd*, nfds_t, int));
  return real_poll(fds, n, timeout);
}
VV_EXPORT int select(int n, fd_set* r, fd_set* w, fd_set* e, struct timeval* t) {
  CountLock();
  VV_FORWARD(select, int (*)(int, fd_set*, fd_set*, fd_set*, struct timeval*));
  return real_select(n, r, w, e, t);
}

// Start-up watch: threads, files, sockets.
namespace {
// Unlike the callback counters this ignores t_inside: calls from any thread count while the watch
// is on. Callers run it before forwarding, so failed attempts are included.
inline void Watched(std::atomic<uint64_t>& counter) {
  if (vv::rt::g_watching.load(std::memory_order_relaxed)) counter.fetch_add(1);
}
// The caller passes a mode only with O_CREAT or O_TMPFILE; reading it otherwise would be
// undefined. O_TMPFILE shares a bit with O_DIRECTORY, so the whole mask is compared, or opening a
// plain directory would match.
inline mode_t ModeArg(int flags, va_list args) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(args, int)) : 0;
}
}  // namespace

VV_EXPORT int pthread_create(pthread_t* t, const pthread_attr_t* a, void* (*f)(void*), void* arg) {
  Watched(vv::rt::g_threads);
  VV_FORWARD(pthread_create, int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*));
  return real_pthread_create(t, a, f, arg);
}
VV_EXPORT int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeArg(flags, args);
  va_end(args);
  Watched(vv::rt::g_files);
  VV_FORWARD(open, int (*)(const char*, int, ...));
  // Passing the mode every time is harmless: without a creating flag it is 0 and ignored.
  return real_open(path, flags, mode);
}
VV_EXPORT int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeArg(flags, args);
  va_end(args);
  Watched(vv::rt::g_files);
  VV_FORWARD(open64, int (*)(const char*, int, ...));
  return real_open64(path, flags, mode);
}
VV_EXPORT int openat(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeArg(flags, args);
  va_end(args);
  Watched(vv::rt::g_files);
  VV_FORWARD(openat, int (*)(int, const char*, int, ...));
  return real_openat(dir, path, flags, mode);
}
VV_EXPORT FILE* fopen(const char* path, const char* mode) {
  Watched(vv::rt::g_files);
  VV_FORWARD(fopen, FILE * (*)(const char*, const char*));
  return real_fopen(path, mode);
}
VV_EXPORT FILE* fopen64(const char* path, const char* mode) {
  Watched(vv::rt::g_files);
  VV_FORWARD(fopen64, FILE * (*)(const char*, const char*));
  return real_fopen64(path, mode);
}
// Shares its counter with connect, so opening one socket and connecting it adds 2.
VV_EXPORT int socket(int domain, int type, int protocol) {
  Watched(vv::rt::g_sockets);
  VV_FORWARD(socket, int (*)(int, int, int));
  return real_socket(domain, type, protocol);
}
VV_EXPORT int connect(int fd, const struct sockaddr* address, socklen_t length) {
  Watched(vv::rt::g_sockets);
  VV_FORWARD(connect, int (*)(int, const struct sockaddr*, socklen_t));
  return real_connect(fd, address, length);
}

#endif
