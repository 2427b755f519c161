#include "shell/quellar.h"

#include <cstring>

#include "shell/parameter_units.h"

namespace quellar {

namespace {
constexpr int32_t kNumPrograms = 1;
}  // namespace

TQuellar::TQuellar(vst2::HostCallback audioMaster, tEditorFactory editorFactory, float sampleRate)
    : TAudioEffect(audioMaster, kNumPrograms, kParameterCount, sampleRate), engine_(getSampleRate()) {
  setNumInputs(2);
  setNumOutputs(2);
  setUniqueID(kUniqueId);
  canMono(true);
  canProcessReplacing(true);
  std::strcpy(ProgramName, "Default");
  for (int i = 0; i < kParameterCount; ++i)
    values_[static_cast<size_t>(i)].store(kParameterTable[static_cast<size_t>(i)].Default);
  // Hosts that compensate latency need the true delay of the signal path, not the FIFO length.
  setInitialDelay(engine_.PathDelay());
  if (editorFactory) editorBridge_ = editorFactory(this, this);
}

TQuellar::~TQuellar() = default;

void TQuellar::suspend() { engine_.Suspend(); }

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

tFrameSettings TQuellar::FrameSettings() const { return FrameSettingsOf(ReadParameters(), getSampleRate()); }

void TQuellar::process(float** inputs, float** outputs, int32_t sampleFrames) {
  engine_.Process(inputs, outputs, sampleFrames, false, FrameSettings());
}

void TQuellar::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
  engine_.Process(inputs, outputs, sampleFrames, true, FrameSettings());
}

}  // namespace quellar
