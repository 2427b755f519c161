#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/buffer_calculator.h"
#include "engine/channel.h"
#include "engine/int_arr.h"

namespace quellar {
namespace {

TEST(IntArr, GrowsKeepingEntriesAndChecksRange) {
  tIntArr a;
  EXPECT_EQ(a[0], 0);
  a[0] = 7;  // out of range: goes nowhere
  EXPECT_EQ(a.Count(), 0);
  a.SetCount(3);
  a[2] = 42;
  a.SetCount(5);
  EXPECT_EQ(a[2], 42);
  EXPECT_EQ(a[4], 0);
  for (int32_t i : {5, -1, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(i);
    a[i] = 99;
    EXPECT_EQ(a[i], 0);  // the spare slot is zeroed on every access
    const tIntArr& view = a;
    EXPECT_EQ(view[i], 0);
  }
  EXPECT_EQ(a.Count(), 5);
  const int32_t want[] = {0, 0, 42, 0, 0};
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(a[i], want[i]) << i;
}

struct tFrame {
  int32_t frameStart, freshCount, tailStart, tailLength;
};

void ExpectLayout(const tBufferCalculator& c, const std::vector<tFrame>& frames) {
  ASSERT_EQ(c.FrameCount(), static_cast<int32_t>(frames.size()));
  for (int32_t k = 1; k <= c.FrameCount(); ++k) {
    SCOPED_TRACE(::testing::Message() << "frame " << k);
    const tFrame& f = frames[static_cast<size_t>(k - 1)];
    EXPECT_EQ(c.FrameStart()[k], f.frameStart);
    EXPECT_EQ(c.FreshCount()[k], f.freshCount);
    EXPECT_EQ(c.TailStart()[k], f.tailStart);
    EXPECT_EQ(c.TailLength()[k], f.tailLength);
  }
}

TEST(BufferCalculator, KnownLayouts) {
  struct {
    int32_t L, N, P;
    std::vector<tFrame> frames;
  } const cases[] = {
      {4915, 4096, 1536, {{0, 2560, 819, 1741}, {2560, 2355, 3379, 1536}}},
      {9830, 8192, 3072, {{0, 5120, 1638, 3482}, {5120, 4710, 6758, 3072}}},
      {19661, 16384, 6144, {{0, 10240, 3277, 6963}, {10240, 9421, 13517, 6144}}},
      {200, 128, 32, {{0, 96, 64, 32}, {96, 96, 72, 120}, {192, 8, 168, 32}}},
      // L - 1 = 192 is a multiple of N - P: the loop stops there, and no frame's
      // fresh samples include position L - 1.
      {193, 128, 32, {{0, 96, 64, 32}, {96, 96, 161, 32}}},
      // Buffers shorter than a frame clip the carries at position 0.
      {50, 128, 32, {{0, 50, 18, 32}}},
      {50, 128, 96, {{0, 32, 0, 32}, {32, 18, 0, 50}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.L << ", " << c.N << ", " << c.P);
    tBufferCalculator calc;
    EXPECT_TRUE(calc.Configure(c.L, c.N, c.P));
    ExpectLayout(calc, c.frames);
    EXPECT_TRUE(calc.Configure(c.L, c.N, c.P));  // the same values again: nothing changes
    ExpectLayout(calc, c.frames);
  }
  ExpectLayout(tBufferCalculator(), {{0, 96, 64, 32}, {96, 96, 72, 120}, {192, 8, 168, 32}});
}

// Frames tile the buffer: fresh stretches follow each other up to L (or L - 1),
// and each carry ends where the next frame's fresh samples begin and makes the
// frame N long.
TEST(BufferCalculator, LayoutsTileTheBufferAndGrowTheArrays) {
  struct {
    int32_t L, N, P, frames, capacity;
  } const cases[] = {
      {19, 2, 1, 18, 20},  // 18 frames still fit in 20 entries
      {20, 2, 1, 19, 40},  // the 19th grows the arrays
      {1000, 16, 4, 84, 100}, {4915, 4096, 1536, 2, 20}, {1, 4, 1, 1, 20}, {0, 4, 1, 1, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.L << ", " << c.N << ", " << c.P);
    tBufferCalculator calc(c.L, c.N, c.P);
    EXPECT_EQ(calc.FrameCount(), c.frames);
    EXPECT_EQ(calc.ArrayCapacity(), c.capacity);
    EXPECT_EQ(calc.FrameStart().Count(), c.capacity);
    const int32_t n = calc.FrameCount();
    for (int32_t k = 1; k < n; ++k) {
      EXPECT_EQ(calc.FrameStart()[k + 1], calc.FrameStart()[k] + calc.FreshCount()[k]);
      EXPECT_EQ(calc.TailStart()[k] + calc.TailLength()[k], calc.FrameStart()[k + 1]);
      EXPECT_EQ(calc.TailLength()[k] + calc.FreshCount()[k + 1], c.N);
    }
    const int32_t end = calc.FrameStart()[n] + calc.FreshCount()[n];
    EXPECT_TRUE(end == c.L || end == c.L - 1) << end;
    EXPECT_EQ(calc.TailStart()[n] + calc.TailLength()[n], c.L);
  }
}

TEST(BufferCalculator, RefusesLayoutsWithoutFreshSamples) {
  struct {
    int32_t L, N, P;
  } const refused[] = {
      {4915, 1536, 1536}, {4915, 1000, 1536}, {-1, 4096, 1536}, {4915, 4096, -1}, {0, 0, 0},
  };
  const std::vector<tFrame> kept = {{0, 2560, 819, 1741}, {2560, 2355, 3379, 1536}};
  const std::vector<tFrame> standard = {{0, 96, 64, 32}, {96, 96, 72, 120}, {192, 8, 168, 32}};
  for (const auto& c : refused) {
    SCOPED_TRACE(::testing::Message() << c.L << ", " << c.N << ", " << c.P);
    tBufferCalculator calc(4915, 4096, 1536);
    EXPECT_FALSE(calc.Configure(c.L, c.N, c.P));
    EXPECT_EQ(calc.BufferLength(), 4915);
    EXPECT_EQ(calc.FrameLength(), 4096);
    EXPECT_EQ(calc.Overlap(), 1536);
    ExpectLayout(calc, kept);
    EXPECT_TRUE(calc.Configure(4915, 4096, 1536));

    const tBufferCalculator built(c.L, c.N, c.P);  // the default layout instead
    EXPECT_EQ(built.BufferLength(), 200);
    EXPECT_EQ(built.FrameLength(), 128);
    EXPECT_EQ(built.Overlap(), 32);
    ExpectLayout(built, standard);
  }
}

TEST(Channel, SizesFollowTheFractions) {
  struct {
    int32_t n, overlap, ramp;
  } const cases[] = {
      {4096, 1536, 256}, {8192, 3072, 512}, {16384, 6144, 1024}, {40, 15, 2},  // 2.5 rounds to 2
      {24, 9, 2},                                                              // 1.5 rounds to 2
      {0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    TChannel channel(0.375f, 0.0625f, c.n);
    EXPECT_EQ(channel.Overlap(), c.overlap);
    EXPECT_EQ(channel.RampLength(), c.ramp);
    EXPECT_EQ(channel.Frame().Capacity(), std::max(c.n + 4, 8));
    EXPECT_EQ(channel.Frame().Length(), c.n + 2);
    EXPECT_EQ(channel.Carry().Length(), c.n);
    EXPECT_EQ(channel.PrevTail().Length(), c.n);
  }
  TChannel channel(0.375f, 0.0625f, 4096);
  channel.SetStereo(true);
  const float* frameData = channel.Frame().Data(1);
  channel.Resize(1024);  // shrinking keeps the storage
  EXPECT_EQ(channel.Frame().Data(1), frameData);
  EXPECT_EQ(channel.Frame().Length(), 1026);
  EXPECT_TRUE(channel.Carry().Stereo() && channel.PrevTail().Stereo());
}

TEST(Channel, WindowAndCrossfadeWeights) {
  TChannel channel(0.375f, 0.0625f, 4096);
  channel.SetStereo(true);
  tSmartBuffer& frame = channel.Frame();
  for (int ch = 0; ch < 2; ++ch) std::fill_n(frame.Data(ch), 4096, 1.0f);
  channel.EdgeRamp();
  for (int ch = 0; ch < 2; ++ch) {
    const float* w = frame.Data(ch);
    EXPECT_EQ(w[0], 0.0f);
    EXPECT_EQ(w[4095], 0.0f);
    EXPECT_EQ(w[255], 255.0f / 256.0f);
    EXPECT_EQ(w[3840], 255.0f / 256.0f);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(w[i], w[4095 - i]);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(w[i], i / 256.0f);
    for (int i = 256; i <= 3839; ++i) ASSERT_EQ(w[i], 1.0f) << i;
  }

  // Blending from the previous tail (0) into this frame (1) leaves d itself.
  for (int ch = 0; ch < 2; ++ch) {
    std::fill_n(frame.Data(ch), 4096, 1.0f);
    std::fill_n(channel.PrevTail().Data(ch), 4096, 0.0f);
  }
  channel.Crossfade();
  for (int ch = 0; ch < 2; ++ch) {
    const float* x = frame.Data(ch);
    EXPECT_EQ(x[255], 1.0f);
    for (int i = 256; i <= 1279; ++i) ASSERT_EQ(x[i], (i - 256) / 1024.0f) << i;
    EXPECT_EQ(x[1280], 1.0f);
  }
}

// A frame that goes through unchanged (Scale by N / 2 undoes nothing, as no
// transform ran) comes out as the input moved P - R later, across buffers. The
// inputs are small integers and P - 2R is a power of two, so the crossfade of two
// equal samples is exact. When the last frame brings fewer than P fresh samples
// (L = 270), the carry into the next buffer starts inside the frame before.
// Frames are loaded from the input buffer and stored into another one, and each
// frame is loaded as soon as the input up to its FrameEnd is there.
TEST(Channel, UnchangedFramesMoveTheInputByOverlapMinusRamp) {
  constexpr int32_t N = 128;
  for (const int32_t L : {300, 270}) {
    SCOPED_TRACE(L);
    TChannel channel(0.375f, 0.0625f, N);  // P = 48, R = 8
    const int32_t P = channel.Overlap(), R = channel.RampLength();
    channel.SetStereo(true);
    tBufferCalculator calc(L, N, P);
    ASSERT_EQ(calc.FrameCount(), 4);
    std::vector<float> input(4 * L), output(4 * L);
    for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<float>((i * 37) % 1001);
    tSmartBuffer buffer(true, L), out(true, L);
    out.SetLength(L);
    for (int32_t b = 0; b < 4; ++b) {
      buffer.SetLength(0);
      for (int32_t k = 1; k <= calc.FrameCount(); ++k) {
        // Only the input up to this frame's end has arrived; later samples are
        // not there to be read.
        const int32_t end = TChannel::FrameEnd(calc, k);
        buffer.SetLength(end);
        for (int32_t i = 0; i < L; ++i) {
          const float x = i < end ? input[static_cast<size_t>(b * L + i)] : 1e6f;
          buffer.Data(0)[i] = x;
          buffer.Data(1)[i] = -x;
        }
        channel.LoadFrame(calc, k, buffer);
        channel.Scale(static_cast<float>(N / 2));
        channel.StoreFrame(calc, k, out);
      }
      EXPECT_EQ(TChannel::FrameEnd(calc, calc.FrameCount()), L);
      for (int32_t i = 0; i < L; ++i) {
        output[static_cast<size_t>(b * L + i)] = out.Data(0)[i];
        ASSERT_EQ(out.Data(1)[i], -out.Data(0)[i]);
      }
    }
    const int32_t delay = P - R;
    for (int32_t i = 0; i < delay; ++i) EXPECT_EQ(output[static_cast<size_t>(i)], 0.0f);
    for (size_t i = static_cast<size_t>(delay); i < output.size(); ++i)
      ASSERT_EQ(output[i], input[i - static_cast<size_t>(delay)]) << i;
  }
}

TEST(Channel, ClearedCarryStartsTheNextFrameFromSilence) {
  TChannel channel(0.375f, 0.0625f, 128);  // P = 48, R = 8
  tBufferCalculator calc(200, 128, 48);
  tSmartBuffer buffer(false, 200);
  buffer.SetLength(200);
  std::fill_n(buffer.Data(0), 200, 1.0f);
  channel.LoadFrame(calc, 1, buffer);
  channel.LoadFrame(calc, 2, buffer);  // the carry now holds input
  channel.Clear();
  for (int32_t i = 0; i < 128; ++i) ASSERT_EQ(channel.Carry().Data(0)[i], 0.0f);
  channel.LoadFrame(calc, 1, buffer);
  const float* f = channel.Frame().Data(0);
  for (int32_t i = 0; i < 48; ++i) ASSERT_EQ(f[i], 0.0f) << i;
  for (int32_t i = 48; i < 120; ++i) ASSERT_EQ(f[i], 1.0f) << i;
  EXPECT_EQ(f[127], 0.0f);
}

// Checks that cannot fail with consistent sizes; provoked here with layouts and
// fractions that do not fit the frame. Each check is counted by the channel and
// the operation goes on without writing outside the frame (a negative copy
// position copies nothing).
TEST(Channel, ConsistencyChecksReportAndCarryOn) {
  struct {
    const char* name;
    float overlapFraction, rampFraction;
    int32_t L, N, P;  // calculator layout; the channel's frame length is 16
    int64_t count;    // over two frames
    const char* last;
  } const cases[] = {
      {"consistent", 0.375f, 0.0625f, 40, 16, 6, 0, nullptr},
      // error 2 at frame 1; errors 1 and 2 at frame 2
      {"carry longer than the frame", 0.375f, 0.0625f, 100, 64, 30, 3, "error 2"},
      // errors 6, 5 and 4 at each frame
      {"ramps longer than the frame", 0.375f, 2.0f, 40, 16, 6, 6, "error 4"},
      // errors 1, 2 and 8 at frame 1; error 8 at frame 2
      {"overlap longer than the frame", 3.0f, 0.0625f, 40, 16, 6, 4, "error 8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TChannel channel(c.overlapFraction, c.rampFraction, 16);
    channel.SetStereo(true);
    tBufferCalculator calc(c.L, c.N, c.P);
    tSmartBuffer buffer(true, c.L);
    buffer.SetLength(c.L);
    for (int32_t k = 1; k <= 2; ++k) {
      channel.LoadFrame(calc, k, buffer);
      channel.Scale(1.0f);
      channel.StoreFrame(calc, k, buffer);
    }
    EXPECT_EQ(channel.ReportCount(), c.count);
    if (c.last)
      EXPECT_STREQ(channel.LastReport(), c.last);
    else
      EXPECT_EQ(channel.LastReport(), nullptr);
  }
}

// One operation at a time, so that every report can be told apart; a frame whose
// storage has been taken away provokes the two checks that a consistent channel
// can never fail.
TEST(Channel, EachConsistencyCheckOnItsOwn) {
  enum tOp { kLoad2, kEdgeRamp, kScale, kCrossfade, kStore };
  struct {
    const char* name;
    float overlapFraction, rampFraction;
    bool freeFrame;
    tOp op;
    int64_t count;
    const char* last;
  } const cases[] = {
      {"carry of frame 2 too long", 0.375f, 0.0625f, false, kLoad2, 2, "error 2"},  // 1, 2
      {"ramp one past the frame", 0.375f, 1.0625f, false, kEdgeRamp, 1, "error 6"},
      // once per call each, not once per sample: 6 at i = 16, then 5 at i = 20
      {"ramp past the storage", 0.375f, 2.0f, false, kEdgeRamp, 2, "error 5"},
      {"overlap past the storage", 3.0f, 0.0625f, false, kCrossfade, 1, "error 8"},
      {"scale without storage", 0.375f, 0.0625f, true, kScale, 1, "error 7"},
      {"store without storage", 0.375f, 0.0625f, true, kStore, 3, "error 4"},  // 8, 3, 4
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TChannel channel(c.overlapFraction, c.rampFraction, 16);
    channel.SetStereo(true);
    tBufferCalculator calc(100, 64, 30);
    tSmartBuffer buffer(true, 100);
    buffer.SetLength(100);
    if (c.op == kLoad2) {
      channel.LoadFrame(calc, 1, buffer);
      ASSERT_EQ(channel.ReportCount(), 1);  // frame 1 already brings too many samples
    }
    const int64_t before = channel.ReportCount();
    if (c.freeFrame) channel.Frame().FreeData();
    switch (c.op) {
      case kLoad2: channel.LoadFrame(calc, 2, buffer); break;
      case kEdgeRamp: channel.EdgeRamp(); break;
      case kScale: channel.Scale(1.0f); break;
      case kCrossfade: channel.Crossfade(); break;
      case kStore: channel.StoreFrame(tBufferCalculator(40, 16, 6), 1, buffer); break;
    }
    EXPECT_EQ(channel.ReportCount() - before, c.count);
    EXPECT_STREQ(channel.LastReport(), c.last);
  }
}

// Reports belong to the channel that made them.
TEST(Channel, ReportsAreCountedPerChannel) {
  TChannel faulty(0.375f, 2.0f, 16), sound(0.375f, 0.0625f, 16);
  EXPECT_EQ(faulty.ReportCount(), 0);
  EXPECT_EQ(faulty.LastReport(), nullptr);
  faulty.EdgeRamp();
  sound.EdgeRamp();
  faulty.EdgeRamp();
  EXPECT_EQ(faulty.ReportCount(), 4);
  EXPECT_STREQ(faulty.LastReport(), "error 5");
  EXPECT_EQ(sound.ReportCount(), 0);
  EXPECT_EQ(sound.LastReport(), nullptr);
  // Clearing and resizing do not reset the count.
  faulty.Clear();
  faulty.Resize(64);
  EXPECT_EQ(faulty.ReportCount(), 4);
}

}  // namespace
}  // namespace quellar
