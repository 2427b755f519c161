// clap-probe: a CLAP host for the command line, built for Linux and for Windows
// from the same sources; tests/windows compares the two builds of Quellar.clap
// through it (and the Windows one with the Linux VST 2 plug-in).
//
//   clap-probe info PLUGIN
//     identity, ports, every parameter (range, default, texts across its range,
//     each text read back), the latency at several rates, the presets found
//     through preset discovery and the values preset-load gives.
//   clap-probe render PLUGIN IN OUT RATE BLOCK [INDEX=VALUE]...
//     IN (raw interleaved stereo floats) through process in blocks of BLOCK at
//     RATE, after the given parameters (normalised values, as VST 2 hosts send
//     them; sent in their user units as events of the first block). Prints the
//     latency as quellar-probe render does.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/parameter_units.h"
#include "formats/clap/clap_identity.h"
#include "hosts/clap-probe/clap_host.h"
#include "platform/os/fpu_guard.h"
#include "hosts/probe-files/raw_stereo.h"

namespace {

using namespace quellar::clap;

int Fail(const std::string& why) {
  std::fprintf(stderr, "clap-probe: %s\n", why.c_str());
  return 1;
}

int Info(const std::string& path) {
  qclap::tClapLibrary library;
  std::string error;
  if (!library.Load(path, &error)) return Fail(error);
  const auto* factory = static_cast<const tPluginFactory*>(library.Factory(kPluginFactoryId));
  if (!factory || factory->getPluginCount(factory) != 1) return Fail("no plug-in factory with one plug-in");
  const tPluginDescriptor* d = factory->getPluginDescriptor(factory, 0);
  std::printf("id %s\nname %s\nvendor %s\nversion %s\nfeatures", d->id, d->name, d->vendor, d->version);
  for (const char* const* f = d->features; *f; ++f) std::printf(" %s", *f);
  std::printf("\n");

  qclap::tClapHost host;
  qclap::tClapInstance fx(library, host, d->id);
  if (!fx) return Fail("the plug-in was not created");
  const auto* ports = fx.Extension<tPluginAudioPorts>(kExtAudioPorts);
  for (const bool input : {true, false}) {
    tAudioPortInfo info{};
    if (!ports || ports->count(fx.Plugin(), input) != 1 || !ports->get(fx.Plugin(), 0, input, &info))
      return Fail("no audio ports");
    std::printf("%s port %u '%s' channels %u type %s in-place %u\n", input ? "input" : "output", info.id, info.name,
                info.channelCount, info.portType, info.inPlacePair);
  }
  const auto* params = fx.Extension<tPluginParams>(kExtParams);
  for (uint32_t i = 0; i < params->count(fx.Plugin()); ++i) {
    tParamInfo info{};
    params->getInfo(fx.Plugin(), i, &info);
    std::printf("param %u '%s' flags %#x range %.9g .. %.9g default %.9g value %.9g\n", info.id, info.name, info.flags,
                info.minValue, info.maxValue, info.defaultValue, fx.Value(info.id));
    for (int k = 0; k <= 4; ++k) {
      const double v = info.minValue + (info.maxValue - info.minValue) * k / 4.0;
      const std::string text = fx.Text(info.id, v);
      double back = 0;
      const bool read = params->textToValue(fx.Plugin(), info.id, text.c_str(), &back);
      std::printf("  %.9g -> '%s' -> %s%.9g\n", v, text.c_str(), read ? "" : "(refused) ", back);
    }
  }
  for (const double rate : {22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0}) {
    qclap::tClapInstance at(library, host, d->id);
    at.Activate(rate, 4096);
    std::printf("latency at %g: %u\n", rate, at.Extension<tPluginLatency>(kExtLatency)->get(at.Plugin()));
  }
  qclap::tDiscovery discovery;
  if (!qclap::DiscoverPresets(library, kPresetDiscoveryFactoryId, &discovery, &error)) return Fail(error);
  const auto* load = fx.Extension<tPluginPresetLoad>(kExtPresetLoad);
  for (const qclap::tDiscoveredPreset& p : discovery.presets) {
    const bool loaded = load->fromLocation(fx.Plugin(), kPresetLocationPlugin, nullptr, p.loadKey.c_str());
    std::printf("preset %s key %s%s:", p.name.c_str(), p.loadKey.c_str(), loaded ? "" : " (not loaded)");
    for (uint32_t i = 0; i < params->count(fx.Plugin()); ++i) std::printf(" %.9g", fx.Value(i));
    std::printf("\n");
  }
  return 0;
}

int Render(const std::vector<std::string>& args) {
  const int rate = std::atoi(args[3].c_str()), block = std::atoi(args[4].c_str());
  if (rate <= 0 || block <= 0) return Fail("RATE and BLOCK must be positive whole numbers");
  qprobe::tStereoBuffer in;
  std::string error;
  if (!qprobe::ReadRawStereo(args[1], &in, &error)) return Fail(error);
  qclap::tClapLibrary library;
  if (!library.Load(args[0], &error)) return Fail(error);
  qclap::tClapHost host;
  qclap::tClapInstance fx(library, host, kPluginId);
  if (!fx) return Fail("the plug-in was not created");
  std::vector<qclap::tParamChange> changes;
  for (size_t i = 5; i < args.size(); ++i) {
    const size_t eq = args[i].find('=');
    const int index = std::atoi(args[i].substr(0, eq).c_str());
    if (eq == std::string::npos || !quellar::IsParameter(index)) return Fail("not a setting INDEX=VALUE: " + args[i]);
    const float value = static_cast<float>(std::atof(args[i].c_str() + eq + 1));
    changes.push_back({0, static_cast<tId>(index), quellar::UserValueOf(index, value)});
  }
  if (!fx.Activate(rate, static_cast<uint32_t>(block)) || !fx.StartProcessing()) return Fail("not activated");
  qprobe::tStereoBuffer out;
  out.left.assign(in.Frames(), 0.0f);
  out.right.assign(in.Frames(), 0.0f);
  std::vector<float> l(static_cast<size_t>(block)), r(l);
  bool stateKept = true;
  const quellar::os::tFpuState hostState = quellar::os::CurrentFpuState();
  for (size_t pos = 0; pos < in.Frames(); pos += static_cast<size_t>(block)) {
    const size_t n = std::min(static_cast<size_t>(block), in.Frames() - pos);
    std::copy_n(in.left.begin() + static_cast<long>(pos), n, l.begin());
    std::copy_n(in.right.begin() + static_cast<long>(pos), n, r.begin());
    float* io[2] = {l.data(), r.data()};  // in place, as the ports allow
    if (fx.Process(io, io, static_cast<uint32_t>(n), pos == 0 ? changes : std::vector<qclap::tParamChange>{}) !=
        kProcessContinue)
      return Fail("process failed");
    stateKept = stateKept && quellar::os::CurrentFpuState() == hostState;
    std::copy_n(l.begin(), n, out.left.begin() + static_cast<long>(pos));
    std::copy_n(r.begin(), n, out.right.begin() + static_cast<long>(pos));
  }
  if (!qprobe::WriteRawStereo(args[2], out, &error)) return Fail(error);
  std::printf("latency %u frames %zu\n", fx.Extension<tPluginLatency>(kExtLatency)->get(fx.Plugin()), in.Frames());
  if (!stateKept) return Fail("a processing call left the host's floating-point state changed");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "info") return Info(args[1]);
  if (args.size() >= 6 && args[0] == "render") return Render({args.begin() + 1, args.end()});
  std::fprintf(stderr,
               "usage: clap-probe info PLUGIN\n"
               "       clap-probe render PLUGIN IN OUT RATE BLOCK [INDEX=VALUE]...\n");
  return 2;
}
