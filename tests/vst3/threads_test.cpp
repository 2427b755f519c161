// The threads the format assigns: process on the audio thread while the host's
// UI thread reads and writes parameters, texts and state, as hosts do. Under
// ThreadSanitizer this is the race check; everywhere it checks that neither side
// loses the other's values.
#include <atomic>
#include <thread>

#include "core/parameter_table.h"
#include "vst3_host.h"

namespace vst3test {
namespace {

using namespace quellar;

TEST_F(Vst3Test, AudioThreadAndUiThreadTogether) {
  auto fx = Create();
  fx->Start(48000.0, 256);
  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0};
  std::thread audio([&] {
    std::vector<float> l(256, 0.1f), r(256, -0.1f), ol(256), orr(256);
    float* const in[2] = {l.data(), r.data()};
    float* const out[2] = {ol.data(), orr.data()};
    for (int b = 0; !stop.load() || b < 50; ++b) {
      tChanges automation;  // the host's automation of the gain, every block
      automation.Add(kGain, b % 256, (b % 100) / 100.0);
      EXPECT_EQ(fx->Process(in, out, 256, &automation), kResultOk);
      blocks.fetch_add(1);
    }
  });
  for (int i = 0; i < 300; ++i) {
    fx->controller->setParamNormalized(kCentreWidth, (i % 10) / 10.0);
    (void)fx->controller->getParamNormalized(kGain);
    (void)fx->Text(kGain, fx->controller->getParamNormalized(kGain));
    (void)fx->processor->getLatencySamples();
    const std::vector<uint8_t> state = fx->State();
    if (i % 50 == 0) {
      EXPECT_EQ(fx->Load(state), kResultOk);
    }
  }
  fx->controller->setParamNormalized(kIsolate, 1.0);
  stop = true;
  audio.join();
  EXPECT_GE(blocks.load(), 50);
  EXPECT_EQ(fx->controller->getParamNormalized(kIsolate), 1.0);
  EXPECT_EQ(fx->controller->getParamNormalized(kCentreWidth), double(float(299 % 10 / 10.0)));
}

}  // namespace
}  // namespace vst3test
