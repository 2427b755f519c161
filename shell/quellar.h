// TQuellar: the plug-in instance. It holds the sixteen parameters as the host
// sends them (lock-free atomics: the audio thread reads what the host's threads
// write), turns them into one snapshot in physical units per host block for its
// audio engine, and owns the editor bridge when it was given a factory for one.
//
// The engine is sized for the sample rate: a rate that needs other sizes builds
// a new engine in the dispatcher call and swaps it in; the old one is freed once
// no audio call uses it, so the audio thread never sees half-resized buffers.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "engine/audio_engine.h"
#include "platform/vst2/audio_effect.h"
#include "shell/editor_link.h"
#include "shell/parameter_table.h"

namespace quellar {

class TQuellar final : public TAudioEffect, public IQuellarParameters {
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

  // IQuellarParameters, for the editor bridge.
  tParameterValues ReadParameters() const override;
  float WriteParameter(int index, float value) override;

  // The snapshot in physical units that the next block will be processed with.
  tFrameSettings FrameSettings() const;
  // The frame length the engine works with at the current rate.
  int FrameLength() const { return engine_.load()->Pipeline().FrameLength(); }

 private:
  void Store(int32_t index, float value);
  void Process(float** inputs, float** outputs, int32_t sampleFrames, bool replacing);

  char ProgramName[kTextLimit + 1] = {};
  std::array<std::atomic<float>, kParameterCount> values_;
  std::atomic<TAudioEngine*> engine_;           // owned
  std::atomic<int> audioCalls_{0};              // audio calls running on engine_
  TQuellarEditorLink* editorBridge_ = nullptr;  // owned by the base class
};

}  // namespace quellar
