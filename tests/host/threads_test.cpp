// Parameters written and read from several threads while the audio thread runs.
// Under ThreadSanitizer this proves the parameter storage race-free.
#include <atomic>
#include <thread>

#include "plugin_fixture.h"

TEST_F(PluginTest, ParametersFromOtherThreadsWhileProcessing) {
  fx_->Start(44100.0f, 32);
  std::atomic<bool> stop{false};
  std::thread audio([&] {
    tGuardedStereo in(32, 0.25f), out(32);
    for (int block = 0; block < 2000; ++block) fx_->ProcessReplacing(in.Channels(), out.Channels(), 32);
    stop = true;
  });
  auto writer = [&](float base) {
    for (int n = 0; !stop; ++n)
      for (int i = 0; i < 16; ++i) {
        fx_->SetParameter(i, base + 0.001f * static_cast<float>(n % 100));
        (void)fx_->GetParameter(i);
      }
  };
  std::thread a(writer, 0.2f), b(writer, 0.6f);
  audio.join();
  a.join();
  b.join();
  for (int i = 0; i < 16; ++i) {
    const float v = fx_->GetParameter(i);
    EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << i;
  }
}

// The cut-off texts are derived where they are read: whatever the interleaving of
// two threads that set parameters, the text follows the stored value.
TEST_F(PluginTest, DerivedTextsFollowTheStoredValueUnderConcurrentSets) {
  fx_->Start(44100.0f, 32);
  for (int round = 0; round < 200; ++round) {
    std::thread cutoff([&] {
      for (int n = 0; n < 20; ++n) fx_->SetParameter(3, (round + n) % 2 ? 1.0f : 0.0f);
    });
    std::thread other([&] {
      for (int n = 0; n < 20; ++n) fx_->SetParameter(4, n % 2 ? 0.5f : 0.75f);  // TrebCutoff
    });
    cutoff.join();
    other.join();
    ASSERT_EQ(fx_->ParamDisplay(3), fx_->GetParameter(3) == 1.0f ? "800" : "50") << round;
  }
}
