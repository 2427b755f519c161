// TQuellar: the VST 2 plug-in instance, a thin adapter over the format-neutral
// core (core/quellar_core.h), which holds the parameters, the engine and its
// rate swap. TQuellar answers the host in VST 2 terms (the effect record, the
// parameter texts, the delay) and owns the editor bridge when it was given a
// factory for one.
#pragma once

#include <cstdint>

#include "core/quellar_core.h"
#include "formats/vst2/audio_effect.h"
#include "formats/vst2/editor_link.h"
#include "core/parameter_table.h"

namespace quellar {

class TQuellar final : public TAudioEffect {
 public:
  static constexpr int32_t kUniqueId = vst2::FourCC("DuRo");

  // editorFactory may be null: an instance without an editor. The engine is
  // sized for sampleRate, the rate the instance holds at creation.
  TQuellar(vst2::HostCallback audioMaster, tEditorFactory editorFactory, float sampleRate = kDefaultSampleRate);
  ~TQuellar() override;

  // Life cycle and programs.
  void suspend() override;
  void setSampleRate(float rate) override;
  void setProgramName(const char* name) override;
  void getProgramName(char* text) override;

  // Parameters.
  void setParameter(int32_t index, float value) override;
  float getParameter(int32_t index) override;
  bool getParameterLabel(int32_t index, char* text) override;
  bool getParameterDisplay(int32_t index, char* text) override;
  bool getParameterName(int32_t index, char* text) override;
  bool canParameterBeAutomated(int32_t index) override;

  bool getEffectName(char* text) override;
  bool getVendorString(char* text) override;
  bool getProductString(char* text) override;
  int32_t getPlugCategory() override;

  // Audio.
  void process(float** inputs, float** outputs, int32_t sampleFrames) override;
  void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;

  // The format-neutral instance underneath: parameters, engine, snapshot, latency.
  TQuellarCore& Core() { return core_; }
  const TQuellarCore& Core() const { return core_; }
  tFrameSettings FrameSettings() const { return core_.FrameSettings(); }
  int FrameLength() const { return core_.FrameLength(); }

 private:
  char ProgramName[kTextLimit + 1] = {};
  TQuellarCore core_;
  TQuellarEditorLink* editorBridge_ = nullptr;  // owned by the base class
};

}  // namespace quellar
