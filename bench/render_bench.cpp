// A whole-file render through the built plug-in, in process, as quellar-render
// does it: 20 s of a stereo signal at 44.1 kHz in blocks of 512. The
// items_per_second counter is samples per second; divided by 44100 it is the
// realtime factor.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "renderer/lib/frame_stream.h"
#include "renderer/lib/hosted_effect.h"
#include "renderer/lib/plugin_library.h"
#include "renderer/lib/render_loop.h"

namespace {

class tNullSink final : public qhost::tFrameSink {
 public:
  int Channels() const override { return 2; }
  bool Write(const float*, int64_t, std::string*) override { return true; }
};

std::vector<std::vector<float>> TestSong(int64_t frames) {
  std::vector<std::vector<float>> ch(2, std::vector<float>(static_cast<size_t>(frames)));
  std::mt19937 gen(5);
  std::uniform_real_distribution<float> noise(-0.1f, 0.1f);
  for (int64_t i = 0; i < frames; ++i) {
    const float voice = 0.3f * std::sin(2.0f * 3.14159265f * 220.0f * float(i) / 44100.0f);
    ch[0][size_t(i)] = voice + noise(gen);
    ch[1][size_t(i)] = voice + noise(gen);
  }
  return ch;
}

void BM_RenderTwentySeconds(benchmark::State& state) {
  qhost::tPluginLibrary library;
  std::string error;
  if (!library.Load(QUELLAR_PLUGIN_PATH, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const int64_t frames = 20 * 44100;
  const auto song = TestSong(frames);
  for (auto _ : state) {
    auto effect = qhost::tHostedEffect::Create(library, &error);
    effect->Start(44100.0f, 512);
    effect->SetParameter(9, state.range(0) != 0 ? 1.0f : 0.0f);  // EnableLifter
    qhost::tMemorySource source(&song);
    tNullSink sink;
    qhost::RenderStreams({{effect.get(), &sink}}, source, frames, 512, frames, nullptr, &error);
  }
  state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_RenderTwentySeconds)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
