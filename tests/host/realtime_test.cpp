// In steady state the audio entries allocate nothing. malloc and friends are
// interposed for this test binary and counted only while the flag is up on the
// calling thread.
#include "audio_support.h"
#include "plugin_fixture.h"
#include "tests/support/counting_allocator.h"

TEST_F(PluginTest, SteadyStateAllocatesNothing) {
#ifndef QUELLAR_COUNTING_ALLOCATOR
  GTEST_SKIP() << "the sanitizer owns malloc in this build";
#else
  fx_->Start(44100.0f, 512);
  const tStereo in = Noise(4915 * 6, 4);
  // At the creation rate, and after rate changes that resize the engine.
  for (float rate : {44100.0f, 96000.0f, 192000.0f}) {
    fx_->Suspend();
    fx_->Dispatch(vst2::effSetSampleRate, 0, 0, nullptr, rate);
    fx_->Resume();
    for (bool lifter : {false, true})
      for (bool isolate : {false, true}) {
        fx_->SetParameter(9, lifter ? 1.0f : 0.0f);
        fx_->SetParameter(0, isolate ? 1.0f : 0.0f);
        RenderFixed(*fx_, in, 512);  // warm-up
        std::vector<float> a(in.ch[0]), b(in.ch[1]), c(in.size()), d(in.size());
        gAllocations = 0;
        tCounting = true;
        for (size_t pos = 0; pos + 512 <= in.size(); pos += 512) {
          float* ins[2] = {a.data() + pos, b.data() + pos};
          float* outs[2] = {c.data() + pos, d.data() + pos};
          fx_->ProcessReplacing(ins, outs, 512);
          fx_->Process(ins, outs, 512);
        }
        fx_->Suspend();  // a transport stop on the audio thread, as some hosts do
        fx_->Resume();
        float* ins[2] = {a.data(), b.data()};
        float* outs[2] = {c.data(), d.data()};
        fx_->ProcessReplacing(ins, outs, 4096);
        tCounting = false;
        EXPECT_EQ(gAllocations.load(), 0) << "rate " << rate << " lifter " << lifter << " isolate " << isolate;
      }
  }
#endif
}
