// quellar-probe info PLUGIN: everything a host reads of the plug-in without audio,
// printed so that two builds can be compared line by line: the entries found,
// the record, the texts, every parameter (name, label, default and the display
// at five values), and the latency reported at each supported rate.
#include <cstdio>

#include "hosts/vst2-probe/probe_command.h"
#include "hosts/vst2-probe/probe_host.h"

namespace qprobe {

namespace {

constexpr float kRates[] = {44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f};
constexpr float kDisplayValues[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};

int RunInfo(const tArgs& args) {
  tProbePlugin plugin;
  std::string error;
  if (!OpenPlugin(args[0], &plugin, &error)) return Fail(error);
  qhost::tHostedEffect& fx = *plugin.effect;
  const vst2::AEffect* record = fx.Raw();

  // Both names lead to an instance of the same plug-in.
  for (const char* name : qhost::kEntryNames) {
    vst2::EntryProc entry = plugin.library.Lookup(name);
    std::printf("entry %s %s\n", name, entry ? "exported" : "missing");
    if (!entry) continue;
    vst2::AEffect* other = entry(ProbeHostCallback);
    if (!other || other->magic != vst2::kEffectMagic) {
      std::printf("entry %s gives no effect record\n", name);
      continue;
    }
    std::printf("entry %s unique-id %s\n", name, qhost::FourCCText(other->uniqueID).c_str());
    other->dispatcher(other, vst2::effClose, 0, 0, nullptr, 0.0f);
  }

  std::printf("magic %s unique-id %s version %d\n", qhost::FourCCText(record->magic).c_str(),
              qhost::FourCCText(record->uniqueID).c_str(), record->version);
  std::printf("inputs %d outputs %d parameters %d programs %d flags 0x%x\n", record->numInputs, record->numOutputs,
              record->numParams, record->numPrograms, static_cast<unsigned>(record->flags));
  std::printf("vst-version %d category %d\n", static_cast<int>(fx.Dispatch(vst2::effGetVstVersion)),
              static_cast<int>(fx.Dispatch(vst2::effGetPlugCategory)));
  std::printf("name \"%s\" vendor \"%s\" product \"%s\" program \"%s\"\n", fx.EffectName().c_str(),
              fx.VendorString().c_str(), fx.ProductString().c_str(), fx.ProgramName().c_str());

  // The dispatcher gives the host's floating-point state back as it found it
  // (sticky flags included; they are the host's own business).
  quellar::os::SetFpuState(kHostFpuState);
  fx.Start(44100.0f, 512);
  std::printf("host-fpu-state %s\n", quellar::os::CurrentFpuState() == kHostFpuState ? "kept" : "changed");
  for (int i = 0; i < fx.NumParams(); ++i) {
    std::printf("parameter %d \"%s\" label \"%s\" default %s automatable %d\n", i, fx.ParamName(i).c_str(),
                fx.ParamLabel(i).c_str(), FloatBits(fx.GetParameter(i)).c_str(),
                static_cast<int>(fx.Dispatch(vst2::effCanBeAutomated, i)));
  }
  for (int i = 0; i < fx.NumParams(); ++i) {
    const float initial = fx.GetParameter(i);
    std::printf("parameter %d displays", i);
    for (float v : kDisplayValues) {
      fx.SetParameter(i, v);
      std::printf(" \"%s\"=%s", fx.ParamDisplay(i).c_str(), FloatBits(fx.GetParameter(i)).c_str());
    }
    std::printf("\n");
    fx.SetParameter(i, initial);
  }
  for (float rate : kRates) {
    fx.Suspend();
    fx.Dispatch(vst2::effSetSampleRate, 0, 0, nullptr, rate);
    fx.Resume();
    std::printf("latency %.0f %d\n", static_cast<double>(rate), fx.InitialDelay());
  }
  return 0;
}

const tProbeRegistration kInfo({"info", "PLUGIN", 1, RunInfo});

}  // namespace
}  // namespace qprobe
