// Counting wrappers around the C library's allocator, locks, sleeps and a few start-up
// sensitive calls (threads, files, sockets).
//
// Plain builds define malloc, free, pthread_mutex_lock and friends in the executable,
// so the plug-in's calls land here first and are forwarded to the C library. Counting
// is per thread: only calls made while the calling thread is inside the audio callback
// (between EnterCallback and LeaveCallback) count as real-time violations. The counting
// itself allocates nothing and takes no lock (relaxed atomics, a thread-local flag).
// Builds with AddressSanitizer or ThreadSanitizer count allocations through the
// sanitizer's allocation hooks instead; a build with the real-time sanitizer leaves
// everything to it and counts nothing here.
#pragma once

#include <cstdint>

namespace vv::rt {

struct tCounts {
  uint64_t allocations = 0;  // malloc, calloc, realloc, free and the aligned variants
  uint64_t locks = 0;        // mutex, rwlock, spin lock and semaphore waits, sleeps, poll, select
};

// Whether this build counts allocations / locks at all.
bool CountsAllocations();
bool CountsLocks();

void EnterCallback();
void LeaveCallback();
tCounts CallbackCounts();
void ResetCallbackCounts();

// Watching a library load: threads created, files opened, sockets made, on any thread.
struct tLoadCounts {
  uint64_t threads = 0, files = 0, sockets = 0;
};
bool WatchesLoads();
void WatchLoads(bool on);
tLoadCounts LoadCounts();

// Whether this is the build with the real-time sanitizer.
bool RealtimeSanitizer();

}  // namespace vv::rt

#include "formats/vst2/vst2_abi.h"

namespace vv::rt {

// Calls an audio entry as the audio callback: counted by the wrappers above and, in a
// build with the real-time sanitizer, inside a real-time context.
#if defined(__has_feature)
#if __has_feature(realtime_sanitizer)
#define VV_REALTIME_CONTEXT [[clang::nonblocking]]
#pragma clang diagnostic ignored "-Wfunction-effects"
#endif
#endif
#ifndef VV_REALTIME_CONTEXT
#define VV_REALTIME_CONTEXT
#endif

inline void AudioCallback(vst2::ProcessProc entry, vst2::AEffect* effect, float** in, float** out,
                          int32_t frames) VV_REALTIME_CONTEXT {
  EnterCallback();
  entry(effect, in, out, frames);
  LeaveCallback();
}

}  // namespace vv::rt

namespace vv::rt {

inline void ParameterCallback(vst2::SetParameterProc entry, vst2::AEffect* effect, int32_t index,
                              float value) VV_REALTIME_CONTEXT {
  EnterCallback();
  entry(effect, index, value);
  LeaveCallback();
}

}  // namespace vv::rt
