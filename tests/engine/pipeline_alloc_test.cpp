// Proves that the block pipeline allocates nothing once constructed. This file
// replaces the global operator new (and, outside sanitizer builds, malloc,
// calloc and realloc) for the whole test executable with versions that count
// calls while a window is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "engine/block_pipeline.h"
#include "engine/centre_separator.h"
#include "engine/voice_net.h"
#include "engine/voice_separator.h"
#include "pipeline_harness.h"
#include "platform/os/fpu_guard.h"
#include "tests/engine/voice_model_support.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUELLAR_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUELLAR_TEST_SANITIZED 1
#endif
#endif

#ifndef QUELLAR_TEST_SANITIZED
// The sanitizers bring their own allocators; the counting hooks stay out of
// their way, and the test below is skipped there.

namespace {

std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

void Count() {
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);

void* malloc(size_t size) {
  Count();
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  Count();
  return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
  Count();
  return __libc_realloc(p, size);
}
}

void* operator new(size_t size) {
  Count();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return ::operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  Count();
  return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
// GCC takes the malloc/free pairing below for a mismatch with operator new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#endif

namespace quellar {
namespace {

using testing::tHostChannel;
using testing::tPassThroughStage;

TEST(BlockPipelineAllocation, NothingAllocatedAfterConstruction) {
#ifdef QUELLAR_TEST_SANITIZED
  GTEST_SKIP() << "allocation counting is off in sanitizer builds";
#else
  os::tFpuGuard fpu;
  // Host arrays and the schedule are made before the window opens: blocks of
  // every size up to well beyond the block buffer (8192), with the input
  // switching between stereo and mono (a null right channel) now and then.
  const std::vector<int> sizes = {128, 0,    512, 4915, 8192, 1,   3000, 128,   8000, 77,
                                  128, 4096, 0,   6000, 128,  128, 5000, 20000, 8192, 64};
  const int most = 20000;
  tHostChannel inL(most, 0.25f), inR(most, -0.25f), outL(most), outR(most);
  float* stereo[2] = {inL.data(), inR.data()};
  float* mono[2] = {inL.data(), nullptr};
  float* outputs[2] = {outL.data(), outR.data()};
  tPassThroughStage stage;
  TBlockPipeline p(44100.0f);

  gAllocations = 0;
  gCounting = true;
  int* volatile probe = new int(1);  // the hook sees allocations at all
  delete probe;
  const long hookCheck = gAllocations.exchange(0);
  for (int round = 0; round < 3; ++round) {
    for (size_t i = 0; i < sizes.size(); ++i) {
      const int n = sizes[i];
      p.ProcessBlock(i % 3 == 2 ? mono : stereo, outputs, n, true, stage.settings, stage);
      p.ProcessBlock(stereo, outputs, n / 2, false, stage.settings, stage);
    }
    p.Suspend();  // the restart that follows allocates nothing either
  }
  gCounting = false;

  EXPECT_GE(hookCheck, 1);
  EXPECT_EQ(gAllocations.load(), 0);
  EXPECT_GT(stage.frames, 20);
  EXPECT_TRUE(outL.GuardsIntact() && outR.GuardsIntact());
#endif
}

TEST(CentreSeparatorAllocation, SeparateAllocatesNothingOnceConstructed) {
#ifdef QUELLAR_TEST_SANITIZED
  GTEST_SKIP() << "allocation counting is off in sanitizer builds";
#else
  const int n = 50000;
  std::vector<float> l(n), r(n), cl(n), cr(n);
  for (int i = 0; i < n; ++i) {
    l[i] = static_cast<float>((int64_t{i} * 7919) % 1000) / 1000.0f - 0.5f;
    r[i] = 0.5f * l[i] + static_cast<float>((int64_t{i} * 104729) % 997) / 2000.0f;
  }
  const float* in[] = {l.data(), r.data()};
  float* out[] = {cl.data(), cr.data()};
  tCentreSeparator separator(44100.0f);
  separator.SetBand(100.0f, 16000.0f);
  // Streamed, in pieces, into a sink that keeps a running sum.
  struct tSum final : IOfflineSink {
    bool Take(int64_t, const float* const*, const float* const* centre, int64_t count) override {
      for (int64_t i = 0; i < count; ++i) sum += double(centre[0][i]);
      samples += count;
      return true;
    }
    double sum = 0;
    int64_t samples = 0;
  } sink;
  // Start, Push in pieces and Finish, into the sink.
  auto stream = [&](auto& s) {
    s.Start(sink);
    for (int at = 0; at < n; at += 1000) {
      const float* piece[] = {l.data() + at, r.data() + at};
      s.Push(piece, std::min(1000, n - at));
    }
    s.Finish();
  };
  gAllocations = 0;
  gCounting = true;
  separator.Separate(in, n, out);
  separator.Separate(in, n / 3, out);  // a second signal, shorter
  stream(separator);
  gCounting = false;
  EXPECT_EQ(gAllocations.load(), 0);
  EXPECT_EQ(sink.samples, n);
  // The voice separator over it, streamed the same way.
  tVoiceSeparator voice(44100.0f, testing_support::LoadedSmallModel());
  voice.SetBand(100.0f, 16000.0f);
  sink.samples = 0;
  gAllocations = 0;
  gCounting = true;
  stream(voice);
  gCounting = false;
  EXPECT_EQ(gAllocations.load(), 0);
  EXPECT_EQ(sink.samples, n);
#endif
}

TEST(VoiceNetAllocation, ResetPushAndFlushAllocateNothingOnceLoaded) {
#ifdef QUELLAR_TEST_SANITIZED
  GTEST_SKIP() << "allocation counting is off in sanitizer builds";
#else
  std::ifstream f(std::string(ENGINE_FIXTURES) + "/voice_net_small.qvm", std::ios::binary);
  const std::vector<uint8_t> model((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  tVoiceNet net;
  ASSERT_TRUE(net.Load(model.data(), model.size(), nullptr));
  std::vector<float> features(size_t(net.Inputs()) * 30);
  for (size_t i = 0; i < features.size(); ++i) features[i] = float(i % 7) - 3.0f;
  double sum = 0;
  int outputs = 0;
  gAllocations = 0;
  gCounting = true;
  const auto take = [&] {
    sum += double(net.Output()[0]);
    ++outputs;
  };
  for (int frames : {30, 3, 0, 17}) {
    net.Reset();
    for (int t = 0; t < frames; ++t) {
      if (net.Push(features.data() + size_t(t) * size_t(net.Inputs()))) take();
    }
    while (net.Flush()) take();
  }
  gCounting = false;
  EXPECT_EQ(gAllocations.load(), 0);
  EXPECT_EQ(outputs, 30 + 3 + 0 + 17);
  EXPECT_TRUE(std::isfinite(sum));
#endif
}

}  // namespace
}  // namespace quellar
