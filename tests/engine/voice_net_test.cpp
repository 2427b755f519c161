// The voice network against the training's own forward pass on a small network
// (generators/voice-model/make_net_fixture.py wrote the fixtures), and its weights
// file parser against damaged files.
#include "engine/voice_net.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace quellar {
namespace {

// Loads a small network from a fixture, streams recorded sequences through it and holds the
// outputs to the recorded ones. RunSequence drives one sequence in the order the network needs:
// Reset, one Push per frame, then Flush until it returns false. Cases takes its row widths from
// the loaded network, so the model has to load first. The last test cuts or alters copies of the
// good file and expects Load to refuse them without disturbing a network already loaded. A fixture
// that cannot be opened reads as empty, which the later checks report.
std::vector<uint8_t> ReadFixture(const char* name) {
  std::ifstream f(std::string(ENGINE_FIXTURES) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> Model() { return ReadFixture("voice_net_small.qvm"); }

// A sequence and the training's outputs for it, both [frames][width].
struct tCase {
  int frames = 0;
  std::vector<float> inputs, outputs;
};

// The file holds the magic, a count, then for each case its frame count, inputs and outputs. The
// widths are not stored, so wrong ones shift the later reads and show up in the final size check.
std::vector<tCase> Cases(int inputs, int outputs) {
  const std::vector<uint8_t> bytes = ReadFixture("voice_net_small.cases");
  std::vector<tCase> cases;
  size_t at = 4;
  const auto int32 = [&] {
    int32_t v = 0;
    // A read past the end yields zeros but still advances the position, so a short file ends with
    // at beyond its size and fails the check below.
    if (at + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + at, 4);
    at += 4;
    return v;
  };
  const auto floats = [&](size_t n) {
    std::vector<float> v(n);
    if (at + 4 * n <= bytes.size()) std::memcpy(v.data(), bytes.data() + at, 4 * n);
    at += 4 * n;
    return v;
  };
  if (bytes.size() < 8 || std::memcmp(bytes.data(), "QVC1", 4) != 0) return cases;
  for (int n = int32(); n > 0; --n) {
    tCase c;
    c.frames = int32();
    c.inputs = floats(size_t(c.frames) * size_t(inputs));
    c.outputs = floats(size_t(c.frames) * size_t(outputs));
    cases.push_back(c);
  }
  EXPECT_EQ(at, bytes.size()) << "the cases file is not as written";
  return cases;
}

// The outputs of one sequence, [frames][Outputs()], as Push and Flush give them;
// every frame's output must come exactly once, in order, and Push must answer
// frame t with frame t - Reach().
std::vector<float> RunSequence(tVoiceNet& net, const tCase& c) {
  const int reach = net.Reach(), width = net.Outputs();
  std::vector<float> out;
  const auto take = [&] {
    // The frames taken so far are the number the next output must carry, so a repeated, missing or
    // misordered frame fails here.
    EXPECT_EQ(net.OutputFrame(), int64_t(out.size() / size_t(width)));
    out.insert(out.end(), net.Output(), net.Output() + width);
  };
  net.Reset();
  for (int t = 0; t < c.frames; ++t) {
    const bool ready = net.Push(c.inputs.data() + size_t(t) * size_t(net.Inputs()));
    // With a reach of 8 the first eight pushes give nothing, and the push of frame 8 answers with
    // frame 0.
    EXPECT_EQ(ready, t >= reach) << "frame " << t;
    if (ready) take();
  }
  int flushed = 0;
  while (net.Flush()) {
    take();
    ++flushed;
  }
  // Flush gives what the pushes still owed. Twenty frames at a reach of 8 leave 8; a sequence of
  // five, shorter than the reach, gets all five from Flush.
  EXPECT_EQ(flushed, std::min(c.frames, reach));
  // Once drained, the sequence is over: both calls must refuse until the next Reset.
  EXPECT_FALSE(net.Flush());
  EXPECT_FALSE(net.Push(c.inputs.data())) << "a push after the end of the sequence";
  EXPECT_EQ(out.size(), size_t(c.frames) * size_t(width));
  return out;
}

tVoiceNet LoadedNet() {
  tVoiceNet net;
  const std::vector<uint8_t> model = Model();
  std::string error;
  // Non-fatal because googletest's ASSERT macros work only in functions returning void. A failed
  // load therefore still returns a network, and callers must check it where it matters.
  EXPECT_TRUE(net.Load(model.data(), model.size(), &error)) << error;
  return net;
}

TEST(VoiceNet, GivesTheTrainingsOutputsForWholeAndShortSequences) {
  tVoiceNet net = LoadedNet();
  ASSERT_TRUE(net.Loaded());
  // Sizes that are no multiples of the dot products' 8 lanes.
  EXPECT_EQ(net.Bands(), 7);
  // Three inputs and four outputs for each of the 7 bands.
  EXPECT_EQ(net.Inputs(), 21);
  EXPECT_EQ(net.Outputs(), 28);
  EXPECT_EQ(net.Reach(), 1 + 2 + 4 + 1);
  const std::vector<tCase> cases = Cases(net.Inputs(), net.Outputs());
  ASSERT_EQ(cases.size(), 2u);
  // The long sequence gets outputs from both Push and Flush; the short one ends before any push
  // can answer.
  EXPECT_GT(cases[0].frames, 2 * net.Reach());
  EXPECT_LT(cases[1].frames, net.Reach());
  for (const tCase& c : cases) {
    const std::vector<float> out = RunSequence(net, c);
    ASSERT_EQ(out.size(), c.outputs.size());
    for (size_t i = 0; i < out.size(); ++i) {
      const double expected = c.outputs[i];
      // The tolerance is absolute up to magnitude 1 and relative above it: 0.0001 for an expected
      // 0.2, 0.005 for an expected 50.
      ASSERT_NEAR(out[i], expected, 1e-4 * std::max(1.0, std::fabs(expected)))
          << c.frames << " frames: frame " << i / size_t(net.Outputs()) << ", output " << i % size_t(net.Outputs());
    }
  }
}

TEST(VoiceNet, SameSequenceSameBitsAfterResetAndInAnotherInstance) {
  tVoiceNet net = LoadedNet();
  const std::vector<tCase> cases = Cases(net.Inputs(), net.Outputs());
  ASSERT_EQ(cases.size(), 2u);
  const std::vector<float> first = RunSequence(net, cases[0]);
  RunSequence(net, cases[1]);
  // A sequence cut short before its end leaves state behind for Reset to clear.
  net.Reset();
  // Eleven frames exceed the reach of 8, so outputs have begun and frames are still pending when
  // RunSequence resets.
  for (int t = 0; t < 11; ++t) net.Push(cases[0].inputs.data() + size_t(t) * size_t(net.Inputs()));
  const std::vector<float> again = RunSequence(net, cases[0]);
  tVoiceNet other = LoadedNet();
  const std::vector<float> elsewhere = RunSequence(other, cases[0]);
  ASSERT_EQ(first.size(), again.size());
  ASSERT_EQ(first.size(), elsewhere.size());
  // Compares bytes, so even a zero of the other sign counts as a difference.
  EXPECT_EQ(std::memcmp(first.data(), again.data(), first.size() * sizeof(float)), 0);
  EXPECT_EQ(std::memcmp(first.data(), elsewhere.data(), first.size() * sizeof(float)), 0);
}

TEST(VoiceNet, RefusesDamagedFilesAndKeepsWhatItHad) {
  const std::vector<uint8_t> good = Model();
  ASSERT_GT(good.size(), 200u);
  // Byte offsets of the small model's fields: header ints at 4 .. 16, the four
  // dilations at 20, the floats (mean, then std) at 36.
  const size_t floatsAt = 36, stdAt = floatsAt + 21 * 4;
  // Overwrites four bytes in a copy and keeps the length, so only that field is wrong. For
  // example, 20 + 12 is the fourth dilation and stdAt + 4 * 5 the sixth std.
  const auto withInt = [&](size_t at, int32_t v) {
    std::vector<uint8_t> b = good;
    std::memcpy(b.data() + at, &v, 4);
    return b;
  };
  const auto withFloat = [&](size_t at, float v) { return withInt(at, std::bit_cast<int32_t>(v)); };
  const auto cut = [&](size_t size) { return std::vector<uint8_t>(good.begin(), good.begin() + long(size)); };
  std::vector<uint8_t> badMagic = good, trailing = good;
  badMagic[3] = '2';
  trailing.push_back(0);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"magic only", cut(4)},
      {"header short by a byte", cut(19)},
      {"in the dilations", cut(22)},
      {"short by one byte", cut(good.size() - 1)},
      {"short by one float", cut(good.size() - 4)},
      {"a trailing byte", trailing},
      {"wrong magic", badMagic},
      {"version 2", withInt(4, 2)},
      {"version 0", withInt(4, 0)},
      {"bands 0", withInt(8, 0)},
      {"bands 8: sizes disagree", withInt(8, 8)},
      {"bands huge", withInt(8, 0x7fffffff)},
      {"bands negative", withInt(8, -8)},
      {"hidden 0", withInt(12, 0)},
      {"hidden huge", withInt(12, 1 << 30)},
      {"blocks 3: sizes disagree", withInt(16, 3)},
      {"blocks huge", withInt(16, 0x7fffffff)},
      {"blocks negative", withInt(16, -1)},
      {"zero dilation", withInt(20 + 4, 0)},
      {"negative dilation", withInt(20 + 12, -1)},
      {"huge dilation", withInt(20, 1 << 30)},
      {"std 0", withFloat(stdAt + 4 * 5, 0.0f)},
      {"std negative", withFloat(stdAt, -1.0f)},
      {"a NaN mean", withFloat(floatsAt, std::numeric_limits<float>::quiet_NaN())},
      {"an infinite weight at the end", withFloat(good.size() - 4, std::numeric_limits<float>::infinity())},
  };
  tVoiceNet loaded = LoadedNet();
  const std::vector<tCase> seqs = Cases(loaded.Inputs(), loaded.Outputs());
  ASSERT_FALSE(seqs.empty());
  const std::vector<float> before = RunSequence(loaded, seqs[0]);
  const std::vector<float> features(size_t(loaded.Inputs()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tVoiceNet fresh;
    std::string error;
    EXPECT_FALSE(fresh.Load(c.bytes.data(), c.bytes.size(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_FALSE(fresh.Loaded());
    // After a refused load, Reset must be harmless, and Push and Flush must answer false.
    fresh.Reset();
    EXPECT_FALSE(fresh.Push(features.data()));
    EXPECT_FALSE(fresh.Flush());
    // The same bytes go to the network that is already loaded, this time with no error string, so
    // Load must accept a null one.
    EXPECT_FALSE(loaded.Load(c.bytes.data(), c.bytes.size(), nullptr));
  }
  // The refusals left the loaded network as it was.
  const std::vector<float> after = RunSequence(loaded, seqs[0]);
  ASSERT_EQ(before.size(), after.size());
  EXPECT_EQ(std::memcmp(before.data(), after.data(), before.size() * sizeof(float)), 0);
  tVoiceNet none;
  EXPECT_FALSE(none.Load(nullptr, 0, nullptr));
}

}  // namespace
}  // namespace quellar
