// run allocates nothing: malloc and friends are interposed for this test binary
// (the DSP binary, loaded later, calls these) and counted only while the flag is
// up on the calling thread.
#include "lv2_host.h"
#include "tests/support/counting_allocator.h"

using namespace lv2test;
using namespace quellar;

// From the first run on: any block length (long ones too), control changes in
// every unit, a deactivate and activate in between.
TEST_F(Lv2Test, RunAllocatesNothing) {
#ifndef QUELLAR_COUNTING_ALLOCATOR
  GTEST_SKIP() << "the sanitizer owns malloc in this build";
#else
  auto fx = Started(44100);
  const tStereo in = Noise(4915 * 12, 4);
  tStereo out(in.size());
  const uint32_t lengths[] = {0, 1, 512, 4915, 8192, 20000};
  gAllocations = 0;
  tCounting = true;
  size_t pos = 0;
  int step = 0;
  for (const uint32_t n : lengths)
    for (int k = 0; k < 2 && pos + n <= in.size(); ++k, ++step) {
      fx->Set(kEnableLifter, float(step % 2));
      fx->Set(kIsolate, float(step / 2 % 2));
      fx->Set(kGain, -3.0f * float(step));
      fx->Set(kBassCutoff, 60.0f + 10.0f * float(step));
      fx->Set(kCentreWidth, float(step));
      fx->Run(in.ch[0].data() + pos, in.ch[1].data() + pos, out.ch[0].data() + pos, out.ch[1].data() + pos, n);
      pos += n;
    }
  fx->Deactivate();
  fx->Activate();
  fx->Run(in.ch[0].data(), in.ch[1].data(), out.ch[0].data(), out.ch[1].data(), 4096);
  tCounting = false;
  EXPECT_EQ(gAllocations.load(), 0);
#endif
}
