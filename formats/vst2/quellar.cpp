#include "formats/vst2/quellar.h"
#include "core/product.h"

#include <cstring>

namespace quellar {

namespace {
constexpr int32_t kNumPrograms = 1;
}  // namespace

TQuellar::TQuellar(vst2::HostCallback audioMaster, tEditorFactory editorFactory, float sampleRate)
    : TAudioEffect(audioMaster, kNumPrograms, kParameterCount, sampleRate),
      core_(getSampleRate()) {
  setNumInputs(2);
  setNumOutputs(2);
  setUniqueID(kUniqueId);
  canMono(true);
  canProcessReplacing(true);
  std::strcpy(ProgramName, "Default");
  // Hosts that compensate latency need the true delay of the signal path, not the FIFO length.
  setInitialDelay(core_.Latency());
  if (editorFactory) editorBridge_ = editorFactory(this, &core_);
}

TQuellar::~TQuellar() = default;

void TQuellar::suspend() { core_.Suspend(); }

void TQuellar::setSampleRate(float rate) {
  TAudioEffect::setSampleRate(rate);
  // Hosts set the rate while suspended, but some do it while audio runs: the core
  // swaps engines without waiting for a pause in the audio.
  if (!core_.SetSampleRate(rate)) return;
  // Hosts that compensate latency re-read the delay when told.
  setInitialDelay(core_.Latency());
  ioChanged();
}

void TQuellar::setProgramName(const char* name) {
  std::strncpy(ProgramName, name, kTextLimit);
  ProgramName[kTextLimit] = 0;
}

void TQuellar::getProgramName(char* text) { std::strcpy(text, ProgramName); }

bool TQuellar::getEffectName(char* text) {
  std::strcpy(text, kProductName);
  return true;
}

bool TQuellar::getVendorString(char* text) {
  std::strcpy(text, kVendorName);
  return true;
}

bool TQuellar::getProductString(char* text) {
  std::strcpy(text, kProductName);
  return true;
}

int32_t TQuellar::getPlugCategory() { return vst2::kPlugCategEffect; }

void TQuellar::process(float** inputs, float** outputs, int32_t sampleFrames) {
  core_.Process(inputs, outputs, sampleFrames, false);
}

void TQuellar::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
  core_.Process(inputs, outputs, sampleFrames, true);
}

}  // namespace quellar
