// One plug-in instance as a host sees it: the effect record and the dispatcher,
// wrapped in plain calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "formats/vst2/vst2_abi.h"
#include "renderer/lib/plugin_library.h"

namespace qhost {

// Answers audioMasterVersion with 2400 and everything else with 0.
intptr_t DefaultHostCallback(vst2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                             float opt);

// "DuRo" from 0x4475526F; non-printable bytes as '?'.
std::string FourCCText(int32_t id);

class tHostedEffect {
 public:
  // Calls the entry; nullptr (with *error) when it refuses or returns no valid record.
  static std::unique_ptr<tHostedEffect> Create(const tPluginLibrary& library, std::string* error,
                                               vst2::HostCallback callback = DefaultHostCallback);
  ~tHostedEffect();  // sends effClose unless Close() ran
  tHostedEffect(const tHostedEffect&) = delete;
  tHostedEffect& operator=(const tHostedEffect&) = delete;

  vst2::AEffect* Raw() const { return effect_; }
  intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);

  // The usual start-up: open, sample rate, block size, resume.
  void Start(float sampleRate, int32_t blockSize);
  void Suspend() { Dispatch(vst2::effMainsChanged, 0, 0); }
  void Resume() { Dispatch(vst2::effMainsChanged, 0, 1); }
  void Close();

  std::string ParamName(int index) { return Text(vst2::effGetParamName, index); }
  std::string ParamLabel(int index) { return Text(vst2::effGetParamLabel, index); }
  std::string ParamDisplay(int index) { return Text(vst2::effGetParamDisplay, index); }
  std::string ProgramName() { return Text(vst2::effGetProgramName, 0); }
  std::string EffectName() { return Text(vst2::effGetEffectName, 0); }
  std::string VendorString() { return Text(vst2::effGetVendorString, 0); }
  std::string ProductString() { return Text(vst2::effGetProductString, 0); }
  void SetProgramName(const std::string& name);

  void SetParameter(int index, float value) { effect_->setParameter(effect_, index, value); }
  float GetParameter(int index) { return effect_->getParameter(effect_, index); }
  // Index of the parameter whose name matches (case-insensitive, trailing spaces ignored), or -1.
  int FindParameter(const std::string& name);

  void ProcessReplacing(float** in, float** out, int32_t frames) {
    effect_->processReplacing(effect_, in, out, frames);
  }
  void Process(float** in, float** out, int32_t frames) { effect_->process(effect_, in, out, frames); }

  int32_t NumParams() const { return effect_->numParams; }
  int32_t NumInputs() const { return effect_->numInputs; }
  int32_t NumOutputs() const { return effect_->numOutputs; }
  int32_t InitialDelay() const { return effect_->initialDelay; }

 private:
  explicit tHostedEffect(vst2::AEffect* effect) : effect_(effect) {}
  std::string Text(int32_t opcode, int32_t index);

  vst2::AEffect* effect_;
  bool closed_ = false;
};

// Removes trailing spaces.
std::string Trimmed(const std::string& s);

}  // namespace qhost
