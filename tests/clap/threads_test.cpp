// CLAP's thread rules: main-thread calls made on another thread are refused when
// the host can tell (thread-check); the audio path allocates nothing; and the
// audio thread processing while the main thread loads presets and states, reads
// values and texts, races nothing (the TSan build runs this).
#include <atomic>
#include <cmath>
#include <thread>

#include "clap_fixture.h"
#include "core/presets.h"
#include "tests/support/counting_allocator.h"

namespace claptest {
namespace {

TEST_F(ClapTest, MainThreadCallsOnAnotherThreadAreRefused) {
  auto fx = New();
  const std::string state = fx->SaveState();
  const auto* load = fx->Extension<tPluginPresetLoad>(kExtPresetLoad);
  const auto* gui = fx->Extension<tPluginGui>(kExtGui);
  std::thread other([&] {
    EXPECT_FALSE(fx->Plugin()->activate(fx->Plugin(), 48000, 1, 512));
    EXPECT_EQ(fx->SaveState(), "(refused)");
    EXPECT_FALSE(fx->LoadState(state));
    EXPECT_FALSE(load->fromLocation(fx->Plugin(), kPresetLocationPlugin, nullptr, "karaoke"));
    EXPECT_FALSE(gui->create(fx->Plugin(), gui->isApiSupported(fx->Plugin(), "x11", false) ? "x11" : "win32", false));
  });
  other.join();
  EXPECT_TRUE(fx->LoadState(state));
  EXPECT_TRUE(load->fromLocation(fx->Plugin(), kPresetLocationPlugin, nullptr, "karaoke"));
  EXPECT_TRUE(fx->Activate(48000, 512));

  // A host without thread-check cannot tell: the calls are taken as they come.
  qclap::tClapHost blind;
  blind.Offer(kExtThreadCheck, false);
  qclap::tClapInstance fx2(library_, blind, kPluginId);
  std::thread([&] { EXPECT_TRUE(fx2.LoadState(state)); }).join();
}

TEST_F(ClapTest, ProcessingAllocatesNothing) {
#if !defined(QUELLAR_COUNTING_ALLOCATOR)
  GTEST_SKIP() << "the sanitizer owns malloc";
#else
  auto fx = Started(44100, 512);
  std::vector<float> l(512, 0.1f), r(512, -0.1f);
  float* io[2] = {l.data(), r.data()};
  std::vector<tSentEvent> sent;
  sent.reserve(64);
  const std::vector<tParamChange> changes = {{0, 1, -3.0}, {100, 0, 1.0}, {300, 9, 1.0}};
  fx->Process(io, io, 512, changes, &sent);  // the first block may set things up
  gAllocations = 0;
  tCounting = true;
  for (int i = 0; i < 40; ++i) fx->Plugin()->process(fx->Plugin(), nullptr);  // refusals allocate nothing either
  const tInputEvents none{nullptr, [](const tInputEvents*) { return 0u; },
                          [](const tInputEvents*, uint32_t) -> const tEventHeader* { return nullptr; }};
  tAudioBuffer buffer{io, nullptr, 2, 0, 0};
  const tProcess p{0, 512, nullptr, &buffer, &buffer, 1, 1, &none, nullptr};
  for (int i = 0; i < 40; ++i) EXPECT_EQ(fx->Plugin()->process(fx->Plugin(), &p), kProcessContinue);
  tCounting = false;
  EXPECT_EQ(gAllocations.load(), 0);
#endif
}

TEST_F(ClapTest, AudioThreadRacesNothingWithTheMainThread) {
  auto fx = New();
  ASSERT_TRUE(fx->Activate(44100, 256));
  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0};
  std::atomic<bool> finite{true};
  std::thread audio([&] {
    host_.SetAudioThread(std::this_thread::get_id());
    EXPECT_TRUE(fx->StartProcessing());
    std::vector<float> l(256), r(256);
    uint32_t n = 0;
    while (!stop || blocks < 20) {
      for (size_t i = 0; i < 256; ++i) l[i] = r[i] = float(std::sin(0.01 * double(n++)));
      float* io[2] = {l.data(), r.data()};
      fx->Process(io, io, 256, {{17, 1, double(int(n % 40) - 20)}, {100, 0, double(n & 1)}});
      for (float v : l) finite = finite && std::isfinite(v);
      ++blocks;
    }
    fx->StopProcessing();
  });
  const auto* load = fx->Extension<tPluginPresetLoad>(kExtPresetLoad);
  for (int round = 0; round < 30; ++round) {
    for (const quellar::tPreset& preset : quellar::Presets())
      EXPECT_TRUE(load->fromLocation(fx->Plugin(), kPresetLocationPlugin, nullptr, preset.Name));
    const std::string state = fx->SaveState();
    EXPECT_TRUE(fx->LoadState(state));
    for (uint32_t i = 0; i < 16; ++i) EXPECT_FALSE(fx->Text(i, fx->Value(i)).empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  stop = true;
  audio.join();
  EXPECT_TRUE(finite);
}

}  // namespace
}  // namespace claptest
