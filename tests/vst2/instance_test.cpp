// The instance built and driven without its editor, and the snapshot it hands the
// engine: the conversions from the host's values to physical units.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/os/fpu_guard.h"
#include "core/parameter_units.h"
#include "formats/vst2/quellar.h"

using namespace quellar;

namespace {

intptr_t HostCallback(vst2::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  return opcode == vst2::audioMasterVersion ? 2400 : 0;
}

TEST(ParameterUnits, ConversionsAtTheirAnchors) {
  const struct {
    const char* what;
    float got, want;
  } cases[] = {
      {"gain 0", OutputGain(0.0f), 0.1f},
      {"gain 0.5", OutputGain(0.5f), 1.0f},
      {"gain 1", OutputGain(1.0f), 10.0f},
      {"bass 0", BassHz(0.0f), 50.0f},
      {"bass 1", BassHz(1.0f), 800.0f},
      {"treble 0", TrebHz(0.0f), 2000.0f},
      {"treble 1", TrebHz(1.0f), 32000.0f},
      {"width 0.2", CentreWidthPercent(0.2f), 10.0f},
      {"phase window 1", PhaseWindowRadians(1.0f), static_cast<float>(M_PI)},
      {"phase window 0", PhaseWindowRadians(0.0f), static_cast<float>(M_PI / 256)},
      {"node 0 isolate", 1.0f + NodeWeight(0.0f, true), 1.0f},
      {"node 0.5 isolate", 1.0f + NodeWeight(0.5f, true), 3.16227766f},
      {"node 1 isolate", 1.0f + NodeWeight(1.0f, true), 10.0f},
      {"node 0 remove", 1.0f + NodeWeight(0.0f, false), 1.0f},
      {"node 0.5 remove", 1.0f + NodeWeight(0.5f, false), 0.0f},
      {"node 1 remove", 1.0f + NodeWeight(1.0f, false), -1.0f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(c.got, c.want) << c.what;
}

// The instance's snapshot follows the host's values, in the engine's units.
TEST(Instance, SnapshotFollowsTheHostsValues) {
  os::tFpuGuard fpu;
  TQuellar fx(&HostCallback, nullptr);
  tFrameSettings s = fx.FrameSettings();
  EXPECT_EQ(s.sampleRate, 44100.0f);
  EXPECT_FALSE(s.isolate);
  EXPECT_TRUE(s.enableCentre);
  EXPECT_FALSE(s.enableLifter);
  EXPECT_EQ(s.outputGain, 1.0f);
  EXPECT_EQ(s.bassHz, 100.0f);
  EXPECT_EQ(s.trebHz, 32000.0f);
  EXPECT_NEAR(s.trackLowHz, 184.979, 0.001);   // F#3
  EXPECT_NEAR(s.trackHighHz, 622.193, 0.001);  // Eb5
  EXPECT_FLOAT_EQ(1.0f + s.trackWeight, 0.4f);

  fx.setParameter(kIsolate, 0.9f);
  fx.setParameter(kBassCutoff, 1.0f);
  fx.setParameter(kTrackNode, 0.5f);
  fx.setParameter(kGain, 1.0f);
  s = fx.FrameSettings();
  EXPECT_TRUE(s.isolate);
  EXPECT_EQ(s.bassHz, 800.0f);
  EXPECT_FLOAT_EQ(1.0f + s.trackWeight, 3.16227766f);  // the node weight follows the mode
  EXPECT_FLOAT_EQ(s.outputGain, 10.0f);
}

// Without an editor the instance answers every host request it would answer with
// one, except that it has no editor, and processes audio.
TEST(Instance, WorksWithoutAnEditor) {
  os::tFpuGuard fpu;
  auto fx = std::make_unique<TQuellar>(&HostCallback, nullptr);
  vst2::AEffect* e = fx.release()->getAeffect();
  EXPECT_EQ(e->numParams, kParameterCount);
  EXPECT_EQ(e->initialDelay, 6195);
  EXPECT_EQ(e->flags & vst2::effFlagsHasEditor, 0);
  e->setParameter(e, kGain, 0.25f);
  EXPECT_EQ(e->getParameter(e, kGain), 0.25f);
  std::vector<float> l(512, 0.5f), r(512, 0.5f);
  float* io[2] = {l.data(), r.data()};
  for (int i = 0; i < 20; ++i) e->processReplacing(e, io, io, 512);
  EXPECT_NE(l[511], 0.0f);  // the delayed input is coming out
  e->dispatcher(e, vst2::effClose, 0, 0, nullptr, 0.0f);
}

// An instance created at a host's rate sizes its engine for that rate and hands
// it on in every snapshot; without a rate it holds the VST 2 default.
TEST(Instance, CreatedAtARate) {
  const struct {
    float rate;
    int delay;
  } cases[] = {{44100.0f, 6195}, {48000.0f, 6195}, {88200.0f, 12390}, {192000.0f, 24781}};
  for (const auto& c : cases) {
    TQuellar fx(nullptr, nullptr, c.rate);
    EXPECT_EQ(fx.getSampleRate(), c.rate);
    EXPECT_EQ(fx.FrameSettings().sampleRate, c.rate);
    EXPECT_EQ(fx.getAeffect()->initialDelay, c.delay) << c.rate;
  }
  TQuellar plain(&HostCallback, nullptr);
  EXPECT_EQ(plain.getSampleRate(), 44100.0f);
}

}  // namespace
