/*
 * Pins down how a tSmartBuffer copies samples between buffers, manages its storage and exchanges
 * samples with host arrays. The fill helpers write known values over the whole Capacity and only
 * then set the Length under test, so a check can tell copied samples from untouched ones even
 * beyond Length. The LoadFrom tests build new buffers for each case and compare Length as well as
 * samples. The storage and host tests instead carry one buffer through a chain of calls, so their
 * steps depend on the order they stand in.
 */
#include "engine/smart_buffer.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "pipeline_harness.h"

namespace quellar {
namespace {

using testing::tHostChannel;

// Channel 0 holds 100 + i, channel 1 holds 200 + i, for all of the capacity.
void FillRamp(tSmartBuffer& b, int32_t length) {
  b.SetLength(b.Capacity());
  for (int32_t i = 0; i < b.Capacity(); ++i) {
    b.Data(0)[i] = 100.0f + i;
    if (b.Stereo()) b.Data(1)[i] = 200.0f + i;
  }
  // Length is lowered last, so the ramp stays in place beyond it. The Clear check relies on this:
  // after FillRamp(b, 3), sample 3 still holds 103.
  b.SetLength(length);
}

// The load tests fill with -1, a value no ramp contains, so an overwritten sample always shows.
void Fill(tSmartBuffer& b, float value, int32_t length) {
  b.SetLength(b.Capacity());
  for (int ch = 0; ch < (b.Stereo() ? 2 : 1); ++ch)
    for (int32_t i = 0; i < b.Capacity(); ++i) b.Data(ch)[i] = value;
  b.SetLength(length);
}

// The expected `copied` is the smallest of count, sourceLength - from and the room after `to`, and
// at least 0. The room ends at the destination's Length, or at its Capacity when `extend` is set.
// Extending sets Length to `to` + copied, which can shorten the buffer; a `to` at or past Capacity
// leaves Length alone.
struct tLoadCase {
  const char* name;
  int32_t destCapacity, destLength, sourceLength;
  int32_t from, count, to;
  bool extend;
  int32_t copied;  // samples expected to arrive at `to`
  int32_t lengthAfter;
};

TEST(SmartBufferLoadFrom, ClipsToBothBuffers) {
  // For "count near int max", the source has 25 - 3 = 22 samples left and the destination 10 - 1 =
  // 9, so 9 arrive. The sum from + count would overflow int32_t there, so clipping has to work
  // without forming it.
  const tLoadCase cases[] = {
      {"from at source length", 10, 10, 25, 25, 5, 0, false, 0, 10},
      {"to at length", 10, 6, 25, 0, 5, 6, false, 0, 6},
      {"to at capacity, extending", 10, 4, 25, 0, 5, 10, true, 0, 4},
      {"extend into empty buffer", 10, 0, 25, 5, 100, 0, true, 10, 10},
      {"stops at length", 10, 6, 25, 0, 5, 4, false, 2, 6},
      {"source length bounds the read", 30, 30, 12, 8, 10, 0, false, 4, 30},
      {"append at length", 10, 3, 25, 0, 4, 3, true, 4, 7},
      {"extend may shorten", 10, 9, 25, 0, 2, 1, true, 2, 3},
      {"zero count", 10, 10, 25, 0, 0, 2, false, 0, 10},
      {"zero count, extending", 10, 10, 25, 0, 0, 2, true, 0, 2},
      {"negative count, extending", 10, 10, 25, 0, -5, 2, true, 0, 2},
      {"count near int max", 10, 10, 25, 3, INT_MAX, 1, false, 9, 10},
      {"positions near int max", 10, 10, 25, INT_MAX, INT_MAX, INT_MAX, true, 0, 10},
  };
  for (const tLoadCase& c : cases) {
    for (bool stereo : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (stereo ? " (stereo)" : " (mono)"));
      // The source's capacity of 40 exceeds every sourceLength, so a read past Length would bring
      // in ramp values instead of leaving -1.
      tSmartBuffer source(stereo, 40), dest(stereo, c.destCapacity);
      FillRamp(source, c.sourceLength);
      Fill(dest, -1.0f, c.destLength);
      // True even when nothing is copied: clipping to zero samples is not a refusal.
      EXPECT_TRUE(dest.LoadFrom(source, c.from, c.count, c.to, c.extend));
      EXPECT_EQ(dest.Length(), c.lengthAfter);
      for (int ch = 0; ch < (stereo ? 2 : 1); ++ch)
        for (int32_t i = 0; i < dest.Capacity(); ++i) {
          const bool copied = i >= c.to && i - c.to < c.copied;
          // The ramp value is formed only for copied samples, so from + i is never evaluated in
          // the row where `from` is INT_MAX.
          const float want = copied ? (ch ? 200.0f : 100.0f) + (c.from + i - c.to) : -1.0f;
          ASSERT_EQ(dest.Data(ch)[i], want) << "channel " << ch << " sample " << i;
        }
    }
  }
}

TEST(SmartBufferLoadFrom, OverlappingCopyWithinOneBuffer) {
  for (int shift : {2, -2}) {
    SCOPED_TRACE(shift);
    tSmartBuffer b(true, 10);
    FillRamp(b, 10);
    // Both directions are needed. With shift 2, a plain ascending copy would read samples it had
    // already overwritten, putting 100 in sample 4 instead of 102; shift -2 catches a descending
    // copy in the same way.
    const int32_t from = shift > 0 ? 0 : 2, to = shift > 0 ? 2 : 0;
    b.LoadFrom(b, from, 8, to, false);
    for (int32_t i = 0; i < 10; ++i) {
      const int32_t origin = (i >= to && i < to + 8) ? i - to + from : i;
      EXPECT_EQ(b.Data(0)[i], 100.0f + origin);
      EXPECT_EQ(b.Data(1)[i], 200.0f + origin);
    }
  }
}

TEST(SmartBufferLoadFrom, MixesChannelCounts) {
  tSmartBuffer mono(false, 8), stereo(true, 8);
  FillRamp(mono, 8);
  Fill(stereo, -1.0f, 8);
  stereo.LoadFrom(mono, 0, 8, 0, false);  // mono feeds both channels
  for (int32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(stereo.Data(0)[i], 100.0f + i);
    EXPECT_EQ(stereo.Data(1)[i], 100.0f + i);
  }
  tSmartBuffer stereoSource(true, 8), monoDest(false, 8);
  FillRamp(stereoSource, 8);
  Fill(monoDest, -1.0f, 8);
  monoDest.LoadFrom(stereoSource, 0, 8, 0, false);  // channel 1 ignored
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(monoDest.Data(0)[i], 100.0f + i);
  EXPECT_EQ(monoDest.Data(1), nullptr);
}

TEST(SmartBufferLoadFrom, NegativePositionRefusedAndChangesNothing) {
  struct {
    int32_t from, to;
    bool extend;
  } const cases[] = {
      {-1, 0, true},
      {0, -7, true},
      {-2147483647 - 1, -3, true},
      {2, -1, false},
  };
  // One negative position is enough for refusal, whatever the other position or `extend` says.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "from " << c.from << ", to " << c.to);
    tSmartBuffer source(true, 8), dest(true, 8);
    FillRamp(source, 8);
    Fill(dest, -1.0f, 4);
    EXPECT_FALSE(dest.LoadFrom(source, c.from, 4, c.to, c.extend));
    EXPECT_EQ(dest.Length(), 4);
    EXPECT_EQ(dest.Capacity(), 8);
    for (int ch = 0; ch < 2; ++ch)
      for (int32_t i = 0; i < 8; ++i) ASSERT_EQ(dest.Data(ch)[i], -1.0f) << ch << " " << i;
  }
}

TEST(SmartBufferStorage, CapacityStereoAndFormat) {
  tSmartBuffer b(false, 6);
  EXPECT_EQ(b.Capacity(), 6);
  EXPECT_EQ(b.Length(), 0);
  EXPECT_EQ(b.Data(1), nullptr);
  FillRamp(b, 5);

  b.SetCapacity(4);  // smaller: untouched
  EXPECT_EQ(b.Capacity(), 6);
  EXPECT_EQ(b.Data(0)[3], 103.0f);
  b.SetStereo(false);  // same value: samples kept
  EXPECT_EQ(b.Data(0)[3], 103.0f);

  b.SetStereo(true);  // other value: samples lost, Length and Capacity kept
  EXPECT_EQ(b.Length(), 5);
  EXPECT_EQ(b.Capacity(), 6);
  ASSERT_NE(b.Data(1), nullptr);
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(b.Data(0)[i] + b.Data(1)[i], 0.0f);
  // The table must follow the reallocation, or it would still point at the old storage.
  EXPECT_EQ(b.ChannelTable()[0], b.Data(0));
  EXPECT_EQ(b.ChannelTable()[1], b.Data(1));

  FillRamp(b, 5);
  b.SetCapacity(9);  // larger: old samples gone, new storage zero
  EXPECT_EQ(b.Capacity(), 9);
  EXPECT_EQ(b.Length(), 5);
  for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(b.Data(0)[i] + b.Data(1)[i], 0.0f);

  FillRamp(b, 3);
  b.Clear();  // only the first Length samples
  EXPECT_EQ(b.Data(0)[2], 0.0f);
  EXPECT_EQ(b.Data(1)[2], 0.0f);
  EXPECT_EQ(b.Data(0)[3], 103.0f);
  EXPECT_EQ(b.Data(1)[3], 203.0f);

  b.FreeData();  // Length kept, nothing readable
  EXPECT_EQ(b.Capacity(), 0);
  EXPECT_EQ(b.Length(), 3);
  EXPECT_EQ(b.ChannelTable()[0], nullptr);
  EXPECT_EQ(b.ChannelTable()[1], nullptr);
  // Length is still 3 but there is no storage, so Clear cannot go by Length alone.
  b.Clear();
  tSmartBuffer other(true, 4);
  other.SetLength(4);
  other.LoadFrom(b, 0, 3, 0, false);  // a freed source reads as empty

  tSmartBuffer source(true, 12);
  source.SetLength(7);
  tSmartBuffer shaped(false, 20);
  // Capacity drops from 20 to 12 here, which SetCapacity does not do when asked for less.
  shaped.AssignFormat(source);  // channel count differs: reallocated to the source's capacity
  EXPECT_TRUE(shaped.Stereo());
  EXPECT_EQ(shaped.Capacity(), 12);
  EXPECT_EQ(shaped.Length(), 7);
  tSmartBuffer roomy(true, 20);
  roomy.AssignFormat(source);  // enough room: capacity kept
  EXPECT_EQ(roomy.Capacity(), 20);
  EXPECT_EQ(roomy.Length(), 7);

  b.SetLength(-4);
  EXPECT_EQ(b.Length(), 0);
}

TEST(SmartBufferHost, ReadsAndWritesHostChannels) {
  tHostChannel inL(5), inR(5);
  for (int i = 0; i < 5; ++i) {
    inL[i] = 1.0f + i;
    inR[i] = 10.0f + i;
  }
  tSmartBuffer b(true, 4);
  float* stereoIn[2] = {inL.data(), inR.data()};
  b.ReadHostInputs(stereoIn, 5);  // grows past its capacity
  EXPECT_TRUE(b.Stereo());
  EXPECT_EQ(b.Length(), 5);
  // inR[4] is 10 + 4 = 14, the sample that did not fit the original capacity of 4.
  EXPECT_EQ(b.Data(1)[4], 14.0f);

  // Replacing and accumulating, with count beyond Length and with a null right output.
  for (bool replacing : {true, false}) {
    for (bool rightOut : {true, false}) {
      SCOPED_TRACE(::testing::Message() << "replacing " << replacing << " right " << rightOut);
      tHostChannel outL(7, 0.5f), outR(7, 0.5f);
      float* outputs[2] = {outL.data(), rightOut ? outR.data() : nullptr};
      // Only Length samples are written, so with a count of 7 and a Length of 5 the host's samples
      // 5 and 6 keep 0.5 in both modes.
      b.WriteHostOutputs(outputs, replacing, 7);
      // The left sample 4 should read 5 when replacing and 0.5 + 5 = 5.5 when accumulating.
      const float base = replacing ? 0.0f : 0.5f;
      for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(outL[i], i < 5 ? base + inL[i] : 0.5f);
        EXPECT_EQ(outR[i], rightOut && i < 5 ? base + inR[i] : 0.5f);
      }
      EXPECT_TRUE(outL.GuardsIntact() && outR.GuardsIntact());
    }
  }

  // The buffer is stereo from the earlier read, so this also checks that reading can drop the
  // second channel.
  float* monoIn[2] = {inL.data(), nullptr};
  b.ReadHostInputs(monoIn, 3);  // null right input: mono
  EXPECT_FALSE(b.Stereo());
  EXPECT_EQ(b.Data(1), nullptr);
  tHostChannel outL(3), outR(3);
  float* outputs[2] = {outL.data(), outR.data()};
  b.WriteHostOutputs(outputs, true, 3);  // a mono buffer feeds both outputs
  for (int i = 0; i < 3; ++i) EXPECT_EQ(outR[i], inL[i]);

  float* noIn[2] = {nullptr, nullptr};
  b.ReadHostInputs(noIn, 3);  // no input at all reads as silence
  // Sample 0 held 1 from the mono read, so a zero shows that the silence was really written.
  EXPECT_EQ(b.Data(0)[0], 0.0f);
  b.ReadHostInputs(stereoIn, -3);
  EXPECT_EQ(b.Length(), 0);
  // With Length 0 and a negative count nothing is due, and the guards show that no write left the
  // arrays.
  b.WriteHostOutputs(outputs, true, -1);
  EXPECT_TRUE(outL.GuardsIntact() && outR.GuardsIntact());
}

}  // namespace
}  // namespace quellar
