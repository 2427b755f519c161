// TQuellar: the plug-in instance. It holds the sixteen parameters (lock-free
// atomics: the audio thread reads what the host's threads write), the derived
// values, the audio engine and the editor bridge.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/block_pipeline.h"
#include "engine/frame_settings.h"
#include "engine/centre_processor.h"
#include "engine/frame_stage.h"
#include "platform/vst2/audio_effect.h"
#include "shell/editor_link.h"
#include "shell/parameter_interface.h"

namespace quellar {

class TQuellar final : public TAudioEffect, public IQuellarParameters, private IFrameStage {
 public:
  static constexpr int32_t kUniqueId = vst2::FourCC("DuRo");

  explicit TQuellar(vst2::HostCallback audioMaster);
  ~TQuellar() override;

  // Life cycle and programs.
  void suspend() override;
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

  bool GetIsolate() const { return Isolate.load(std::memory_order_relaxed); }
  void SetIsolate(bool v) { Isolate.store(v, std::memory_order_relaxed); }
  bool GetEnableCentre() const { return EnableCentre.load(std::memory_order_relaxed); }
  void SetEnableCentre(bool v) { EnableCentre.store(v, std::memory_order_relaxed); }
  bool GetEnableLifter() const { return EnableLifter.load(std::memory_order_relaxed); }
  void SetEnableLifter(bool v) { EnableLifter.store(v, std::memory_order_relaxed); }

  void UpdateDerivedValues();

  // IQuellarParameters, for the editor bridge.
  tParameterValues ReadParameters() const override;
  void WriteParameters(const tParameterValues& values) override;

  const TBlockPipeline& Pipeline() const { return pipeline_; }

  // The parameters, named as the host knows them.
  std::atomic<bool> Isolate{false};
  std::atomic<float> Gain{0.5f};
  std::atomic<bool> EnableCentre{true};
  std::atomic<float> BassCutoff{0.25f}, TrebCutoff{1.0f}, CentreWidth{0.2f};
  std::atomic<float> CentreProfile{0.6f}, PhaseWindow{0.6f}, PhaseProfile{0.6f};
  std::atomic<bool> EnableLifter{false};
  std::atomic<float> TrackLow{0.5f}, TrackRange{0.25f}, NodeWidth{0.2f};
  std::atomic<float> LongNodes{0.3f}, TrackNode{0.3f}, ShortNode{0.3f};

  // Derived values.
  std::atomic<float> BassHz{100.0f}, TrebHz{32000.0f}, CentreWidthPercent{10.0f};

 private:
  // IFrameStage: what the pipeline asks of the instance.
  float ReadGain() override;
  void ProcessSpectra(float* left, float* right, int N) override;

  std::atomic<float>* FloatParameter(int32_t index);
  std::atomic<bool>* BoolParameter(int32_t index);
  tFrameSettings TakeFrameSettings() const;

  char ProgramName[kTextLimit + 1] = {};
  TBlockPipeline pipeline_;
  TCentreProcessor spectra_;
  TQuellarEditorLink* editorBridge_ = nullptr;  // owned by the base class
};

}  // namespace quellar
