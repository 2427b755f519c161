#include "shell/quellar.h"

#include <cstring>
#include <thread>

#include "shell/parameter_units.h"

namespace quellar {

namespace {
constexpr int32_t kNumPrograms = 1;
}  // namespace

TQuellar::TQuellar(vst2::HostCallback audioMaster, tEditorFactory editorFactory, float sampleRate)
    : TAudioEffect(audioMaster, kNumPrograms, kParameterCount, sampleRate),
      engine_(new TAudioEngine(getSampleRate())) {
  setNumInputs(2);
  setNumOutputs(2);
  setUniqueID(kUniqueId);
  canMono(true);
  canProcessReplacing(true);
  std::strcpy(ProgramName, "Default");
  for (int i = 0; i < kParameterCount; ++i)
    values_[static_cast<size_t>(i)].store(kParameterTable[static_cast<size_t>(i)].Default);
  // Hosts that compensate latency need the true delay of the signal path, not the FIFO length.
  setInitialDelay(engine_.load()->PathDelay());
  if (editorFactory) editorBridge_ = editorFactory(this, this);
}

TQuellar::~TQuellar() { delete engine_.load(); }

void TQuellar::suspend() { engine_.load()->Suspend(); }

void TQuellar::setSampleRate(float rate) {
  TAudioEffect::setSampleRate(rate);
  TAudioEngine* old = engine_.load();
  if (TBlockPipeline::RateMultiplierFor(rate) == old->Pipeline().RateMultiplier()) return;
  // Hosts set the rate while suspended, but some do it while audio runs: the new
  // engine goes live whole, and the old one stays until its last call returns.
  TAudioEngine* fresh = new TAudioEngine(rate);
  const int delay = fresh->PathDelay();  // read before the audio thread may use the engine
  engine_.store(fresh);
  while (audioCalls_.load() != 0) std::this_thread::yield();
  delete old;
  // Hosts that compensate latency re-read the delay when told.
  setInitialDelay(delay);
  ioChanged();
}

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

void TQuellar::Process(float** inputs, float** outputs, int32_t sampleFrames, bool replacing) {
  const tFrameSettings settings = FrameSettings();
  audioCalls_.fetch_add(1);  // before the engine is read: a rate change then waits for this call
  engine_.load()->Process(inputs, outputs, sampleFrames, replacing, settings);
  audioCalls_.fetch_sub(1);
}

void TQuellar::process(float** inputs, float** outputs, int32_t sampleFrames) {
  Process(inputs, outputs, sampleFrames, false);
}

void TQuellar::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
  Process(inputs, outputs, sampleFrames, true);
}

}  // namespace quellar
