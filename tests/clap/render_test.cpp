// Renders through the CLAP plug-in are the VST 2 plug-in's, bit for bit, at any
// block size, with parameter changes inside blocks: the VST 2 binary through our
// VST 2 host layer with stored values, its blocks cut where a change falls; the
// CLAP binary with those values in their units as events inside its blocks.
#include <cstring>
#include <initializer_list>

#include "clap_fixture.h"
#include "core/parameter_units.h"
#include "tests/host/audio_support.h"
#include "renderer/lib/hosted_effect.h"
#include "renderer/lib/plugin_library.h"

namespace claptest {
namespace {

using namespace quellar;

// Both renderers walk a list of these with one index that only moves forward, so the list has to
// be sorted by position; changes at the same position apply in list order. The VST 2 side sends
// the stored value as it is, the CLAP side converts it to the parameter's unit.
struct tChange {
  size_t at;  // sample position in the render
  int index;
  float value;  // stored (0 ... 1)
};

// SetParameter carries no sample position, so a block is ended where the next change falls and the
// value is set before the following one. With block 4096 and a change at 9001 the pieces are 0 to
// 4096, 4096 to 8192, 8192 to 9001 and 9001 to 12288.
tStereo RenderVst2(qhost::tHostedEffect& fx, const tStereo& in, size_t block, const std::vector<tChange>& changes) {
  tStereo out(in.size());
  size_t next = 0;
  for (size_t pos = 0; pos < in.size();) {
    // Taking every change due at or before pos leaves the next one beyond it, so the cut below
    // yields at least one sample and the loop advances.
    while (next < changes.size() && changes[next].at <= pos) {
      fx.SetParameter(changes[next].index, changes[next].value);
      ++next;
    }
    // Ends stay on the multiples of block even after a cut, so no piece is longer than the size
    // given to Start.
    size_t end = std::min(in.size(), (pos / block + 1) * block);
    if (next < changes.size()) end = std::min(end, changes[next].at);
    const int n = int(end - pos);
    std::vector<float> a(in.ch[0].begin() + long(pos), in.ch[0].begin() + long(end));
    std::vector<float> b(in.ch[1].begin() + long(pos), in.ch[1].begin() + long(end));
    float* ins[2] = {a.data(), b.data()};
    float* outs[2] = {out.ch[0].data() + pos, out.ch[1].data() + pos};
    fx.ProcessReplacing(ins, outs, n);
    pos = end;
  }
  return out;
}

// Blocks keep their full size and a change travels as an event timed from the block's start: 9001
// with block 4096 falls in the block at 8192 and gets time 809.
tStereo RenderClap(qclap::tClapInstance& fx, const tStereo& in, size_t block, const std::vector<tChange>& changes) {
  tStereo out(in.size());
  size_t next = 0;
  for (size_t pos = 0; pos < in.size(); pos += block) {
    const size_t n = std::min(block, in.size() - pos);
    std::vector<tParamChange> events;
    for (; next < changes.size() && changes[next].at < pos + n; ++next) {
      const tChange& c = changes[next];
      events.push_back({uint32_t(c.at - pos), uint32_t(c.index), UserValueOf(c.index, c.value)});
    }
    std::memcpy(out.ch[0].data() + pos, in.ch[0].data() + pos, n * 4);
    std::memcpy(out.ch[1].data() + pos, in.ch[1].data() + pos, n * 4);
    float* io[2] = {out.ch[0].data() + pos, out.ch[1].data() + pos};  // in place
    EXPECT_EQ(fx.Process(io, io, uint32_t(n), events), kProcessContinue);
  }
  return out;
}

TEST_F(ClapTest, RendersAsTheVst2PlugInAtAnyBlockSize) {
  const struct {
    const char* what;
    double rate;
    size_t length;
    std::vector<tChange> changes;
  } cases[] = {
      {"defaults, then Isolate, +5 dB and a narrower band inside blocks",
       44100,
       5 * 4915 + 333,
       {{9001, kIsolate, 1.0f}, {9001, kGain, 0.625f}, {14000, kBassCutoff, 0.5f}, {17777, kTrebCutoff, 0.75f},
        {20000, kCentreWidth, 0.25f}}},
      {"the lifter switched on mid-block with odd profiles",
       48000,
       5 * 4915 + 17,
       {{0, kCentreProfile, 0.25f},
        {0, kPhaseWindow, 0.375f},
        {0, kPhaseProfile, 0.8f},
        {7000, kEnableLifter, 1.0f},
        {7000, kTrackLow, 0.3f},
        {7001, kTrackRange, 0.625f},
        {12345, kNodeWidth, 0.45f},
        {12345, kLongNodes, 0.9f},
        {15000, kTrackNode, 0.1f},
        {19999, kShortNode, 0.65f},
        {21000, kEnableCentre, 0.0f}}},
  };
  qhost::tPluginLibrary vstLibrary;
  std::string error;
  ASSERT_TRUE(vstLibrary.Load(QUELLAR_PLUGIN_PATH, &error)) << error;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // CLAP values pass through the unit and back, so a value altered on the way would make the
    // renders differ for a reason outside the processing.
    for (const tChange& change : c.changes)
      ASSERT_EQ(ValueOfUser(change.index, UserValueOf(change.index, change.value)), change.value)
          << "parameter " << change.index << " does not round-trip: not comparing like with like";
    const tStereo in = CentreAndSideSignal(c.length);
    for (const size_t block : {size_t(1), size_t(64), size_t(333), size_t(512), size_t(4096)}) {
      SCOPED_TRACE(block);
      auto vst = qhost::tHostedEffect::Create(vstLibrary, &error);
      ASSERT_TRUE(vst) << error;
      vst->Start(float(c.rate), int32_t(block));
      const tStereo want = RenderVst2(*vst, in, block, c.changes);
      auto clap = Started(c.rate, uint32_t(block));
      const tStereo got = RenderClap(*clap, in, block, c.changes);
      // Two silent renders would agree as well, so the reference must have some level. It is
      // measured from 6195, the latency at both rates, to leave out the lead-in.
      ASSERT_GT(Rms(want.ch[0], 6195, want.size()), 1e-3);
      for (int ch = 0; ch < 2; ++ch) {
        size_t differ = 0;
        // Comparing bytes tells 0.0 from -0.0 and lets equal NaN patterns match, which == would
        // not.
        for (size_t i = 0; i < in.size(); ++i) differ += std::memcmp(&got.ch[ch][i], &want.ch[ch][i], 4) != 0;
        EXPECT_EQ(differ, 0u) << "channel " << ch;
      }
    }
  }
}

// Blocks the host shapes differently: a mono input feeds both channels, no input
// is silence, and a block longer than activation allowed or without outputs is an error.
TEST_F(ClapTest, OddBuffersAreHandledOrRefused) {
  auto fx = Started(44100, 64);
  std::vector<float> l(64, 0.25f), r(64, 0.25f), outL(64), outR(64);
  float* in[2] = {l.data(), r.data()};
  float* out[2] = {outL.data(), outR.data()};
  tAudioBuffer inBuffer{in, nullptr, 1, 0, 0}, outBuffer{out, nullptr, 2, 0, 0};
  tProcess p{0, 64, nullptr, &inBuffer, &outBuffer, 1, 1, nullptr, nullptr};
  EXPECT_EQ(fx->Plugin()->process(fx->Plugin(), &p), kProcessContinue) << "mono input, no event lists";
  p.audioInputsCount = 0;
  EXPECT_EQ(fx->Plugin()->process(fx->Plugin(), &p), kProcessContinue) << "no input";
  // One frame over the activated 64, which is also the length of the vectors, so the refusal has
  // to come before the samples are touched.
  p.framesCount = 65;
  EXPECT_EQ(fx->Plugin()->process(fx->Plugin(), &p), kProcessError);
  p.framesCount = 64;
  p.audioOutputsCount = 0;
  EXPECT_EQ(fx->Plugin()->process(fx->Plugin(), &p), kProcessError);
  EXPECT_EQ(fx->Plugin()->process(fx->Plugin(), nullptr), kProcessError);
  fx->StopProcessing();
  fx->Deactivate();
  // With its output back, this is the block accepted above without input, so only the deactivation
  // can explain the error.
  p.audioOutputsCount = 1;
  EXPECT_EQ(fx->Plugin()->process(fx->Plugin(), &p), kProcessError) << "not active";
}

}  // namespace
}  // namespace claptest
