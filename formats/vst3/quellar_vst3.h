// TQuellarVst3: the VST 3 plug-in instance, a thin adapter over the core. It is
// one object that is the component, the audio processor and the edit
// controller at once (a single-component effect): the host finds the controller
// by asking the component for it, and both halves share the core's values, so
// no messages pass between halves and no state is mirrored.
//
// Threads, as the format assigns them: process on the audio thread; everything
// else on the host's UI (main) thread, except that hosts also read parameters
// and texts from other threads, which the core's atomics allow. The editor
// session lives as long as the instance; a view is its window.
//
// Real time: process allocates nothing, locks nothing and never blocks; host
// blocks longer than the scratch are cut into pieces (the core's output does
// not depend on how blocks are cut). Every entry that computes, allocates or
// calls into the core, the editor or the host runs under the FPU guard (those
// that only count references or answer constants need none), and none lets an
// exception out.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "core/edit_host.h"
#include "core/quellar_core.h"
#include "editor/editor_session.h"
#include "formats/vst3/bypass_delay.h"
#include "formats/vst3/vst3_abi.h"

namespace quellar::vst3 {

class TQuellarVst3 final : public IComponent, public IAudioProcessor, public IEditController, private IEditHost {
 public:
  TQuellarVst3();
  ~TQuellarVst3();
  TQuellarVst3(const TQuellarVst3&) = delete;
  TQuellarVst3& operator=(const TQuellarVst3&) = delete;

  // IUnknownBase
  tResult QUELLAR_VST3_CALL queryInterface(const char* iid, void** object) override;
  uint32_t QUELLAR_VST3_CALL addRef() override;
  uint32_t QUELLAR_VST3_CALL release() override;

  // IPluginBase
  tResult QUELLAR_VST3_CALL initialize(IUnknownBase* context) override;
  tResult QUELLAR_VST3_CALL terminate() override;

  // IComponent
  tResult QUELLAR_VST3_CALL getControllerClassId(tTuid classId) override;
  tResult QUELLAR_VST3_CALL setIoMode(int32_t mode) override;
  int32_t QUELLAR_VST3_CALL getBusCount(int32_t type, int32_t direction) override;
  tResult QUELLAR_VST3_CALL getBusInfo(int32_t type, int32_t direction, int32_t index, tBusInfo& bus) override;
  tResult QUELLAR_VST3_CALL getRoutingInfo(tRoutingInfo& in, tRoutingInfo& out) override;
  tResult QUELLAR_VST3_CALL activateBus(int32_t type, int32_t direction, int32_t index, tBool state) override;
  tResult QUELLAR_VST3_CALL setActive(tBool state) override;
  tResult QUELLAR_VST3_CALL setComponentStateOf(IBStream* state) override;
  tResult QUELLAR_VST3_CALL getComponentStateOf(IBStream* state) override;

  // IAudioProcessor
  tResult QUELLAR_VST3_CALL setBusArrangements(tSpeakerArrangement* inputs, int32_t numIns,
                                               tSpeakerArrangement* outputs, int32_t numOuts) override;
  tResult QUELLAR_VST3_CALL getBusArrangement(int32_t direction, int32_t index,
                                              tSpeakerArrangement& arrangement) override;
  tResult QUELLAR_VST3_CALL canProcessSampleSize(int32_t symbolicSampleSize) override;
  uint32_t QUELLAR_VST3_CALL getLatencySamples() override;
  tResult QUELLAR_VST3_CALL setupProcessing(tProcessSetup& setup) override;
  tResult QUELLAR_VST3_CALL setProcessing(tBool state) override;
  tResult QUELLAR_VST3_CALL process(tProcessData& data) override;
  uint32_t QUELLAR_VST3_CALL getTailSamples() override;

  // IEditController
  tResult QUELLAR_VST3_CALL setComponentState(IBStream* state) override;
  tResult QUELLAR_VST3_CALL setControllerState(IBStream* state) override;
  tResult QUELLAR_VST3_CALL getControllerState(IBStream* state) override;
  int32_t QUELLAR_VST3_CALL getParameterCount() override;
  tResult QUELLAR_VST3_CALL getParameterInfo(int32_t index, tParameterInfo& info) override;
  tResult QUELLAR_VST3_CALL getParamStringByValue(tParamId id, tParamValue value, tString128 text) override;
  tResult QUELLAR_VST3_CALL getParamValueByString(tParamId id, char16_t* text, tParamValue& value) override;
  tParamValue QUELLAR_VST3_CALL normalizedParamToPlain(tParamId id, tParamValue value) override;
  tParamValue QUELLAR_VST3_CALL plainParamToNormalized(tParamId id, tParamValue plain) override;
  tParamValue QUELLAR_VST3_CALL getParamNormalized(tParamId id) override;
  tResult QUELLAR_VST3_CALL setParamNormalized(tParamId id, tParamValue value) override;
  tResult QUELLAR_VST3_CALL setComponentHandler(IComponentHandler* handler) override;
  IPlugView* QUELLAR_VST3_CALL createView(tIdString name) override;

  // For the view: the session, and that a view was released.
  TEditorSession& Session() { return session_; }
  void ViewGone() { viewOpen_ = false; }

 private:
  struct tPoint {
    int32_t offset;
    int index;  // table index, or kParameterCount for the bypass
    float value;
  };
  static constexpr int kMaxPoints = 1024;
  static constexpr int kScratch = 1024;

  // IEditHost: the editor's gestures, to the host.
  void BeginEdit(int index) override;
  void EditValue(int index, float value) override;
  void EndEdit(int index) override;

  void SetValue(int index, float value);  // the core's value or the bypass; the editor is told
  void GatherPoints(IParameterChanges* changes, int32_t frames);
  void Render(float* const in[2], float* const out[2], int32_t from, int32_t n);
  tResult LoadState(IBStream* stream);

  std::atomic<uint32_t> references_{1};
  int initialized_ = 0;
  TQuellarCore core_;
  std::atomic<bool> bypass_{false};
  TBypassDelay bypassDelay_;
  IComponentHandler* handler_ = nullptr;
  bool viewOpen_ = false;
  std::array<tPoint, kMaxPoints> points_{};
  int pointCount_ = 0;
  std::array<float, 2 * kScratch> scratch_{};
  TEditorSession session_;
};

}  // namespace quellar::vst3
