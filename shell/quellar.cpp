#include "shell/quellar.h"

#include <cstring>

#include "engine/engine_report.h"
#include "platform/os/message_box.h"

namespace quellar {

namespace {
constexpr int32_t kNumPrograms = 1;
constexpr int32_t kFrameLength = 4096;
}  // namespace

TQuellar::TQuellar(vst2::HostCallback audioMaster)
    : TAudioEffect(audioMaster, kNumPrograms, kParameterCount),
      pipeline_(getSampleRate()) {
  SetEngineReporter(&os::ShowMessage);
  setNumInputs(2);
  setNumOutputs(2);
  setUniqueID(kUniqueId);
  canMono(true);
  canProcessReplacing(true);
  std::strcpy(ProgramName, "Default");
  // Hosts that compensate latency need the true delay of the signal path, not the FIFO length.
  setInitialDelay(pipeline_.PathDelay());
  spectra_.ReserveLifter(kFrameLength * 4);  // the lifter's scratch never grows on the audio thread
  editorBridge_ = CreateQuellarEditor(this, this);
  UpdateDerivedValues();
}

TQuellar::~TQuellar() = default;

void TQuellar::suspend() { pipeline_.Suspend(); }

void TQuellar::setProgramName(const char* name) {
  std::strncpy(ProgramName, name, kTextLimit);
  ProgramName[kTextLimit] = 0;
}

void TQuellar::getProgramName(char* text) { std::strcpy(text, ProgramName); }

bool TQuellar::getEffectName(char* text) {
  std::strcpy(text, "Quellar");
  return true;
}

bool TQuellar::getVendorString(char* text) {
  std::strcpy(text, "Quellar Audio");
  return true;
}

bool TQuellar::getProductString(char* text) {
  std::strcpy(text, "Quellar");
  return true;
}

int32_t TQuellar::getPlugCategory() { return vst2::kPlugCategEffect; }

void TQuellar::process(float** inputs, float** outputs, int32_t sampleFrames) {
  pipeline_.ProcessBlock(inputs, outputs, sampleFrames, false, *this);
}

void TQuellar::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
  pipeline_.ProcessBlock(inputs, outputs, sampleFrames, true, *this);
}

float TQuellar::ReadGain() { return Gain.load(std::memory_order_relaxed); }

tFrameSettings TQuellar::TakeFrameSettings() const {
  constexpr auto r = std::memory_order_relaxed;
  tFrameSettings s;
  s.sampleRate = sampleRate_;
  s.isolate = Isolate.load(r);
  s.enableCentre = EnableCentre.load(r);
  s.enableLifter = EnableLifter.load(r);
  s.centreWidth = CentreWidth.load(r);
  s.centreProfile = CentreProfile.load(r);
  s.phaseWindow = PhaseWindow.load(r);
  s.phaseProfile = PhaseProfile.load(r);
  s.bassHz = BassHz.load(r);
  s.trebHz = TrebHz.load(r);
  s.trackLow = TrackLow.load(r);
  s.trackRange = TrackRange.load(r);
  s.nodeWidth = NodeWidth.load(r);
  s.longNodes = LongNodes.load(r);
  s.trackNode = TrackNode.load(r);
  s.shortNode = ShortNode.load(r);
  return s;
}

void TQuellar::ProcessSpectra(float* left, float* right, int N) {
  spectra_.ProcessSpectra(left, right, N, TakeFrameSettings());
}

}  // namespace quellar
