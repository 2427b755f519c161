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
