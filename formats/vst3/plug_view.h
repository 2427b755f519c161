// TPlugView: the editor as a VST 3 view, the instance's editor session in the
// host's window: an X11 window id ("X11EmbedWindowID") on Linux, an HWND on
// Windows. On Linux the session's idle runs from a timer of the host's run loop
// (asked of the frame the host gives the view); on Windows the native window
// runs it from its own timer. The view keeps the instance alive until released.
#pragma once

#include <atomic>
#include <cstdint>

#include "formats/vst3/vst3_abi.h"

namespace quellar::vst3 {

class TQuellarVst3;

class TPlugView final : public IPlugView, public ITimerHandler {
 public:
  explicit TPlugView(TQuellarVst3* instance);
  ~TPlugView();
  TPlugView(const TPlugView&) = delete;
  TPlugView& operator=(const TPlugView&) = delete;

  static constexpr uint64_t kIdleMilliseconds = 30;

  tResult QUELLAR_VST3_CALL queryInterface(const char* iid, void** object) override;
  uint32_t QUELLAR_VST3_CALL addRef() override;
  uint32_t QUELLAR_VST3_CALL release() override;

  tResult QUELLAR_VST3_CALL isPlatformTypeSupported(tIdString type) override;
  tResult QUELLAR_VST3_CALL attached(void* parent, tIdString type) override;
  tResult QUELLAR_VST3_CALL removed() override;
  tResult QUELLAR_VST3_CALL onWheel(float) override { return kResultFalse; }
  tResult QUELLAR_VST3_CALL onKeyDown(char16_t, int16_t, int16_t) override { return kResultFalse; }
  tResult QUELLAR_VST3_CALL onKeyUp(char16_t, int16_t, int16_t) override { return kResultFalse; }
  tResult QUELLAR_VST3_CALL getSize(tViewRect* size) override;
  tResult QUELLAR_VST3_CALL onSize(tViewRect* newSize) override;
  tResult QUELLAR_VST3_CALL onFocus(tBool) override { return kResultOk; }
  tResult QUELLAR_VST3_CALL setFrame(IPlugFrame* frame) override;
  tResult QUELLAR_VST3_CALL canResize() override { return kResultFalse; }
  tResult QUELLAR_VST3_CALL checkSizeConstraint(tViewRect* rect) override;

  void QUELLAR_VST3_CALL onTimer() override;

 private:
  void StartTimer();
  void StopTimer();

  std::atomic<uint32_t> references_{1};
  TQuellarVst3* instance_;
  IPlugFrame* frame_ = nullptr;  // not owned: the host's
  IRunLoop* runLoop_ = nullptr;  // a reference of our own
  bool attached_ = false;
  bool timing_ = false;
};

}  // namespace quellar::vst3
