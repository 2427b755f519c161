// TClapPlugin: one CLAP plug-in instance, a thin adapter over the format-neutral
// core. It answers the host in CLAP terms (ports, parameters in user units,
// state, latency, presets, editor) and converts at this boundary only.
//
// The rate: CLAP gives it in activate, on the main thread, and never changes it
// while the plug-in is active (no process call can run meanwhile). So activate
// simply sets the core's rate and deactivate leaves it; unlike VST 2, where a
// host may change the rate while audio runs and the core must swap engines under
// running calls, nothing here ever races a rate change.
//
// Threads: the main-thread calls (activate, state, presets, editor, the
// parameters' texts) are refused, when the host can tell us through its
// thread-check, if they come from another thread. process and reset come on the
// audio thread; they allocate nothing, lock nothing and never wait. Host
// parameter changes apply from the sample their event names, the core taking
// its settings at the start of each piece of the block. Editor edits travel to
// the host through a lock-free queue: as output events of the next process, or
// of a flush the plug-in requests while not processing.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "core/edit_host.h"
#include "core/quellar_core.h"
#include "editor/editor_session.h"
#include "formats/clap/clap_abi.h"
#include "formats/clap/clap_gui.h"
#include "formats/clap/edit_queue.h"

namespace quellar::clap {

class TClapPlugin final : private IEditHost {
 public:
  explicit TClapPlugin(const tHost* host);
  ~TClapPlugin();
  TClapPlugin(const TClapPlugin&) = delete;
  TClapPlugin& operator=(const TClapPlugin&) = delete;

  const tPlugin* Plugin() const { return &plugin_; }
  static TClapPlugin* Of(const tPlugin* plugin) { return static_cast<TClapPlugin*>(plugin->pluginData); }

  // Life cycle.
  bool Init();
  bool Activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames);
  void Deactivate();
  bool StartProcessing();
  void StopProcessing();
  void Reset();
  int32_t Process(const tProcess& process);
  void OnMainThread();

  // Parameters (values in user units).
  bool ParamInfo(uint32_t index, tParamInfo* info) const;
  bool ParamValue(tId id, double* value) const;
  bool ParamText(tId id, double value, char* text, uint32_t capacity) const;
  bool ParamOfText(tId id, const char* text, double* value) const;
  void Flush(const tInputEvents* in, const tOutputEvents* out);

  uint32_t Latency() const;
  bool SaveState(const tOutputStream& stream) const;
  bool LoadState(const tInputStream& stream);
  bool LoadPreset(uint32_t locationKind, const char* location, const char* loadKey);
  bool SetRenderMode(int32_t mode);
  int32_t RenderMode() const { return renderMode_; }

  TClapGui& Gui() { return gui_; }
  // False when the host can tell this is not its main thread.
  bool OnMainThreadNow() const;

 private:
  // IEditHost: the editor's edits, on the main thread.
  void BeginEdit(int index) override;
  void EditValue(int index, float value) override;
  void EndEdit(int index) override;
  void QueueEdit(const tEdit& edit);

  void ApplyEvent(const tEventHeader& event);
  void SendEdits(const tOutputEvents* out);
  // Takes all sixteen values at once (a state or preset) and tells host and editor.
  void ApplyValues(const tParameterValues& values);

  template <typename T>
  const T* HostExtension(const char* id) const {
    return host_->getExtension ? static_cast<const T*>(host_->getExtension(host_, id)) : nullptr;
  }

  tPlugin plugin_;
  const tHost* host_;
  const tHostParams* hostParams_ = nullptr;
  const tHostLatency* hostLatency_ = nullptr;
  const tHostThreadCheck* threadCheck_ = nullptr;
  const tHostPresetLoad* hostPresetLoad_ = nullptr;
  const tHostState* hostState_ = nullptr;
  TQuellarCore core_;
  TEditorSession session_;
  TClapGui gui_;
  TEditQueue edits_;
  std::vector<float> silence_;  // the input of a block without one, sized at activation
  std::atomic<bool> active_{false};
  std::atomic<bool> processing_{false};
  int32_t renderMode_ = kRenderRealtime;
};

}  // namespace quellar::clap
