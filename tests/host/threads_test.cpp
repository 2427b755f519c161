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

// Rate changes sent while two threads keep audio calls in flight back to back and
// a third suspends the instance and resumes it: every change returns with the
// delay of its rate, and nothing uses an engine a change has freed (the address
// and thread sanitizer runs of these tests report any such use).
TEST_F(PluginTest, RateChangesWhileAudioAndSuspendsComeFromOtherThreads) {
  fx_->Start(48000.0f, 64);
  std::atomic<bool> stop{false};
  std::atomic<long> blocks{0};
  auto audio = [&] {
    tGuardedStereo in(64, 0.25f), out(64);
    while (!stop) {
      fx_->ProcessReplacing(in.Channels(), out.Channels(), 64);
      blocks.fetch_add(1);
    }
  };
  std::thread a(audio), b(audio);
  std::thread suspender([&] {
    while (!stop) {
      fx_->Suspend();
      fx_->Resume();
    }
  });
  for (int i = 0; i < 40; ++i) {
    const long before = blocks.load();
    while (blocks.load() < before + 4) std::this_thread::yield();
    const bool high = i % 2 == 0;
    fx_->Dispatch(vst2::effSetSampleRate, 0, 0, nullptr, high ? 96000.0f : 48000.0f);
    EXPECT_EQ(fx_->InitialDelay(), high ? 12390 : 6195);
  }
  stop = true;
  a.join();
  b.join();
  suspender.join();
}
