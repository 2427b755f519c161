// quellar-vst3-probe: a small VST 3 host built for Linux and for Windows from the
// same sources; tests/vst3/windows compares the two builds of the plug-in with it.
//
//   quellar-vst3-probe info MODULE                 identity, parameters, texts, latency
//   quellar-vst3-probe render MODULE RATE BLOCK FRAMES OUT
//                                                  a fixed signal with fixed changes, raw
//                                                  float32 stereo interleaved into OUT
//   quellar-vst3-probe view MODULE CYCLES          (Windows) the view in a window of ours
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hosts/vst3-probe/host_objects.h"
#include "hosts/vst3-probe/module.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace qhost::vst3 {
namespace {

std::string Narrow(const char16_t* s, int limit = 128) {
  std::string out;
  for (int i = 0; i < limit && s[i]; ++i) out.push_back(s[i] < 128 ? char(s[i]) : '?');
  return out;
}

// A class id as hosts write it: its four words, whatever the system's byte order.
std::string Words(const char* id) {
  const auto* b = reinterpret_cast<const unsigned char*>(id);
  auto big = [b](int at) { return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]; };
#if defined(_WIN32)
  const uint32_t a = uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0];
  const uint32_t w = uint32_t(b[5]) << 24 | uint32_t(b[4]) << 16 | uint32_t(b[7]) << 8 | b[6];
#else
  const uint32_t a = big(0), w = big(4);
#endif
  char text[40];
  std::snprintf(text, sizeof text, "%08X%08X%08X%08X", unsigned(a), unsigned(w), unsigned(big(8)), unsigned(big(12)));
  return text;
}

// The instance as a host holds it.
struct tHeld : tHeldInstance {
  bool Create(IPluginFactory* factory) {
    tClassInfo info{};
    return factory->getClassInfo(0, &info) == kResultOk && tHeldInstance::Create(factory, info.cid);
  }
  bool Setup(double rate, int32_t block) {
    tSpeakerArrangement in = kArrangementStereo, out = kArrangementStereo;
    tProcessSetup setup{kProcessRealtime, kSample32, block, rate};
    return processor->setBusArrangements(&in, 1, &out, 1) == kResultTrue &&
           processor->setupProcessing(setup) == kResultOk;
  }
};

int Info(IPluginFactory* factory) {
  tFactoryInfo f{};
  factory->getFactoryInfo(&f);
  std::printf("factory %s|%s|%s|%d\n", f.vendor, f.url, f.email, f.flags);
  std::printf("classes %d\n", factory->countClasses());
  void* object = nullptr;
  if (factory->queryInterface(kIidPluginFactory2.bytes, &object) == kResultOk) {
    auto* f2 = static_cast<IPluginFactory2*>(object);
    tClassInfo2 c{};
    f2->getClassInfo2(0, &c);
    std::printf("class %s|%s|%s|%d|%u|%s|%s|%s|%s\n", Words(c.cid).c_str(), c.category, c.name, c.cardinality,
                c.classFlags, c.subCategories, c.vendor, c.version, c.sdkVersion);
    f2->release();
  }
  tHeld fx;
  if (!fx.Create(factory)) return 1;
  const int32_t count = fx.controller->getParameterCount();
  std::printf("parameters %d\n", count);
  for (int32_t i = 0; i < count; ++i) {
    tParameterInfo p{};
    fx.controller->getParameterInfo(i, p);
    std::printf("parameter %d id=%u title=%s units=%s steps=%d default=%.17g flags=%d\n", i, p.id,
                Narrow(p.title).c_str(), Narrow(p.units).c_str(), p.stepCount, p.defaultNormalizedValue, p.flags);
    for (double v : {0.0, 0.1, 0.25, 0.5, 0.6, 0.75, 0.9, 1.0}) {
      tString128 text{};
      fx.controller->getParamStringByValue(p.id, v, text);
      tParamValue back = -1.0;
      fx.controller->getParamValueByString(p.id, text, back);
      std::printf("  %.2f text=%s plain=%.9g back=%.9g\n", v, Narrow(text).c_str(),
                  fx.controller->normalizedParamToPlain(p.id, v), back);
    }
  }
  for (double rate : {44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0}) {
    fx.handler.calls.clear();
    if (!fx.Setup(rate, 512)) return 1;
    std::printf("latency %.0f %u%s\n", rate, fx.processor->getLatencySamples(),
                fx.handler.calls.empty() ? "" : (" " + fx.handler.calls[0]).c_str());
  }
  tMemoryStream state;
  fx.component->getComponentStateOf(&state);
  std::printf("state %zu bytes\n", state.bytes.size());
  return 0;
}

// The same signal on every system: integer noise and a square-ish centre, no libm.
float Sample(uint32_t& seed, size_t i, int channel) {
  seed = seed * 1664525u + 1013904223u;
  const float noise = (float(seed >> 8) / 16777216.0f - 0.5f) * 0.3f;
  const float centre = ((i / 50) % 2 ? 0.25f : -0.25f);
  return noise + (channel ? centre * 0.9f : centre);
}

int Render(IPluginFactory* factory, double rate, int32_t block, size_t frames, const char* path) {
  tHeld fx;
  if (!fx.Create(factory) || !fx.Setup(rate, block) || fx.component->setActive(1) != kResultOk) return 1;
  fx.processor->setProcessing(1);
  struct tChange {
    size_t at;
    tParamId id;
    double value;
  };
  const tChange changes[] = {{0, 0, 1.0},     {0, 9, 1.0},       {frames / 5, 1, 0.7},   {frames / 3, 3, 0.6},
                             {frames / 3 + 1, 10, 0.2}, {frames / 2, 1000, 1.0}, {frames / 2 + 999, 1000, 0.0},
                             {2 * frames / 3, 0, 0.0}, {3 * frames / 4, 5, 0.45}};
  std::vector<float> in[2], out[2];
  uint32_t seed = 12345;
  for (int c = 0; c < 2; ++c) {
    in[c].resize(frames);
    out[c].resize(frames);
  }
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < 2; ++c) in[c][i] = Sample(seed, i, c);
  for (size_t pos = 0; pos < frames; pos += size_t(block)) {
    const int32_t n = int32_t(std::min(size_t(block), frames - pos));
    tChanges points;
    for (const tChange& c : changes)
      if (c.at >= pos && c.at < pos + size_t(n)) points.Add(c.id, int32_t(c.at - pos), c.value);
    float* i[2] = {in[0].data() + pos, in[1].data() + pos};
    float* o[2] = {out[0].data() + pos, out[1].data() + pos};
    tAudioBusBuffers inBus{}, outBus{};
    inBus.numChannels = outBus.numChannels = 2;
    inBus.channelBuffers32 = i;
    outBus.channelBuffers32 = o;
    tProcessData data{};
    data.symbolicSampleSize = kSample32;
    data.numSamples = n;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.inputParameterChanges = &points;
    if (fx.processor->process(data) != kResultOk) return 1;
  }
  fx.component->setActive(0);
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return 1;
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < 2; ++c) std::fwrite(&out[c][i], 4, 1, f);
  std::printf("rendered %zu frames at %.0f Hz in blocks of %d, latency %u\n", frames, rate, block,
              fx.processor->getLatencySamples());
  return std::fclose(f) == 0 ? 0 : 1;
}

#if defined(_WIN32)
// The view in a window of ours, attached and removed in cycles; its window must
// come and go as the editor's child.
int View(IPluginFactory* factory, int cycles) {
  tHeld fx;
  if (!fx.Create(factory)) return 1;
  HWND parent = CreateWindowExW(0, L"STATIC", L"vst3 probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 320,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!parent) return 1;
  int failures = 0;
  for (int cycle = 0; cycle < cycles; ++cycle) {
    IPlugView* view = fx.controller->createView(kEditorViewType);
    if (!view) return 1;
    tViewRect r{};
    view->getSize(&r);
    if (cycle == 0)
      std::printf("view %dx%d hwnd=%s x11=%s\n", r.right - r.left, r.bottom - r.top,
                  view->isPlatformTypeSupported(kPlatformHwnd) == kResultTrue ? "yes" : "no",
                  view->isPlatformTypeSupported(kPlatformX11) == kResultTrue ? "yes" : "no");
    if (view->attached(parent, kPlatformHwnd) != kResultOk) ++failures;
    MSG msg;
    for (int k = 0; k < 20 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++k) DispatchMessageW(&msg);
    if (!GetWindow(parent, GW_CHILD)) ++failures;
    if (cycle % 2) view->removed();
    view->release();
    if (GetWindow(parent, GW_CHILD)) ++failures;
  }
  DestroyWindow(parent);
  std::printf("view cycles %d failures %d\n", cycles, failures);
  return failures == 0 ? 0 : 1;
}
#endif

}  // namespace
}  // namespace qhost::vst3

int main(int argc, char** argv) {
  using namespace qhost::vst3;
  if (argc < 3) {
    std::fprintf(stderr, "usage: quellar-vst3-probe info|render|view MODULE ...\n");
    return 2;
  }
  const std::string command = argv[1];
  TModule module;
  std::string error;
  if (!module.Load(argv[2], &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (command == "info") return Info(module.Factory());
  if (command == "render" && argc == 7)
    return Render(module.Factory(), std::atof(argv[3]), std::atoi(argv[4]), size_t(std::atol(argv[5])), argv[6]);
#if defined(_WIN32)
  if (command == "view" && argc == 4) return View(module.Factory(), std::atoi(argv[3]));
#endif
  std::fprintf(stderr, "unknown command or arguments: %s\n", command.c_str());
  return 2;
}
