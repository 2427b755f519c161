/*
 * Carries the host's calls to the core and the editor's edits back to the host. Parameter events
 * reach the core through ApplyEvent, and edits wait in edits_ until SendEdits pushes them out;
 * Process and Flush each do both. States and presets replace the whole set of values through
 * ApplyValues. Init must come before host extensions are used, and Activate before StartProcessing
 * and Process, since it sets the rate and sizes silence_.
 */
#include "formats/clap/clap_plugin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/parameter_units.h"
#include "core/presets.h"
#include "formats/clap/clap_dispatch.h"
#include "formats/clap/clap_identity.h"
#include "formats/clap/clap_params.h"
#include "formats/clap/clap_state.h"

namespace quellar::clap {

namespace {
// The rate the instance holds before its first activation (for its latency and texts).
constexpr float kRateBeforeActivation = 44100.0f;
}  // namespace

// Members are built in the order the class declares them, so core_ exists before session_ takes
// its address, and session_ before gui_ refers to it.
TClapPlugin::TClapPlugin(const tHost* host)
    : plugin_(PluginInterface(this)),
      host_(host),
      core_(kRateBeforeActivation),
      session_(&core_, this),
      gui_(session_, host) {}

// Closes the editor while every member is still alive. edits_ is declared after gui_ and so is
// destroyed before it; left to gui_'s own destructor, an edit reported during closing would land
// in a dead queue.
TClapPlugin::~TClapPlugin() { gui_.Destroy(); }

bool TClapPlugin::OnMainThreadNow() const {
  // Without a usable thread-check the answer is yes, so hosts that lack one are not refused.
  return !threadCheck_ || !threadCheck_->isMainThread || threadCheck_->isMainThread(host_);
}

bool TClapPlugin::Init() {
  // Host extensions may only be asked for from init on.
  hostParams_ = HostExtension<tHostParams>(kExtParams);
  hostLatency_ = HostExtension<tHostLatency>(kExtLatency);
  threadCheck_ = HostExtension<tHostThreadCheck>(kExtThreadCheck);
  hostState_ = HostExtension<tHostState>(kExtState);
  hostPresetLoad_ = HostExtension<tHostPresetLoad>(kExtPresetLoad);
  if (!hostPresetLoad_) hostPresetLoad_ = HostExtension<tHostPresetLoad>(kExtPresetLoadDraft);
  return true;
}

bool TClapPlugin::Activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames) {
  if (active_ || !OnMainThreadNow() || !std::isfinite(sampleRate) || sampleRate <= 0.0 || maxFrames == 0) return false;
  // No audio runs before activate returns: the core re-rates with nothing to wait for.
  const bool latencyChanged = core_.SetSampleRate(static_cast<float>(sampleRate));
  core_.Suspend();
  // Allocated here so that Process need not; the size is also the longest block Process accepts.
  silence_.assign(maxFrames, 0.0f);
  active_ = true;
  // The latency may change during activate only, and the host hears of it here.
  if (latencyChanged && hostLatency_ && hostLatency_->changed) hostLatency_->changed(host_);
  return true;
}

void TClapPlugin::Deactivate() {
  if (!active_) return;
  active_ = false;
  core_.Suspend();  // the next activation sounds as a new instance would
}

bool TClapPlugin::StartProcessing() {
  if (!active_) return false;
  processing_ = true;
  return true;
}

void TClapPlugin::StopProcessing() { processing_ = false; }

void TClapPlugin::Reset() { core_.Suspend(); }

int32_t TClapPlugin::Process(const tProcess& p) {
  if (!active_) return kProcessError;
  // Edits go out before the buffer checks, so a block refused below still delivers them.
  SendEdits(p.outEvents);
  const uint32_t frames = p.framesCount;
  if (frames > silence_.size()) return kProcessError;
  if (p.audioOutputsCount < 1 || !p.audioOutputs || p.audioOutputs[0].channelCount < 2 ||
      !p.audioOutputs[0].data32 || !p.audioOutputs[0].data32[0] || !p.audioOutputs[0].data32[1])
    return kProcessError;
  float* outputs[2] = {p.audioOutputs[0].data32[0], p.audioOutputs[0].data32[1]};
  float* inputs[2] = {silence_.data(), silence_.data()};
  if (p.audioInputsCount >= 1 && p.audioInputs && p.audioInputs[0].data32 && p.audioInputs[0].channelCount >= 1) {
    inputs[0] = p.audioInputs[0].data32[0];
    // A mono input feeds both channels (the core's mono block).
    inputs[1] = p.audioInputs[0].channelCount >= 2 ? p.audioInputs[0].data32[1] : nullptr;
    // Without a left channel both inputs become silence, even if the right one has data; a null
    // right input alone means mono.
    if (!inputs[0]) inputs[0] = silence_.data(), inputs[1] = silence_.data();
  }

  // The block in pieces between parameter events: each event applies from its sample on.
  const tInputEvents* in = p.inEvents;
  const uint32_t count = in && in->size ? in->size(in) : 0;
  uint32_t next = 0;
  // With 256 frames and events at 0, 100, 100 and 300, the first pass applies the event at 0 and
  // renders 0 to 100. The second applies both events at 100, then renders 100 to 256, as the time
  // 300 is cut to the block's length. The last event is left for the loop after this one. A piece
  // is never empty, because only an event later than done ends the search, and that event stays
  // unconsumed for the next pass.
  for (uint32_t done = 0; done < frames;) {
    uint32_t end = frames;
    for (; next < count; ++next) {
      const tEventHeader* event = in->get(in, next);
      if (!event) continue;
      if (event->time > done) {
        end = std::min(frames, event->time);
        break;
      }
      ApplyEvent(*event);
    }
    float* pieceIn[2] = {inputs[0] + done, inputs[1] ? inputs[1] + done : nullptr};
    float* pieceOut[2] = {outputs[0] + done, outputs[1] + done};
    core_.Process(pieceIn, pieceOut, static_cast<int32_t>(end - done), true);
    done = end;
  }
  for (; next < count; ++next)  // events at or after the block's end (none in a well-formed list)
    if (const tEventHeader* event = in->get(in, next)) ApplyEvent(*event);
  return kProcessContinue;
}

void TClapPlugin::ApplyEvent(const tEventHeader& event) {
  // The size is tested before the cast below, so a short event is never read past its end.
  if (event.spaceId != kCoreEventSpace || event.type != kEventParamValue || event.size < sizeof(tEventParamValue))
    return;
  const auto& change = reinterpret_cast<const tEventParamValue&>(event);
  const std::optional<int> index = ParameterOfId(change.paramId);
  if (!index || !std::isfinite(change.value)) return;
  core_.SetParameter(*index, ValueOfUser(*index, change.value));
  session_.ParameterChanged(*index);  // an atomic flag off the UI thread
}

void TClapPlugin::SendEdits(const tOutputEvents* out) {
  if (!out || !out->tryPush) return;
  tEdit edit;
  // An edit leaves the queue only once the host has taken it, so a refused one stays at the head
  // and the order of begin, value and end is kept.
  while (edits_.Peek(&edit)) {
    const tId id = IdOfParameter(edit.index);
    bool sent;
    if (edit.kind == tEdit::Value) {
      tEventParamValue event{};
      event.header = {sizeof event, 0, kCoreEventSpace, kEventParamValue, 0};
      event.paramId = id;
      // In CLAP, -1 is the wildcard for note, port, channel and key: the change concerns the
      // parameter as a whole.
      event.noteId = -1;
      event.portIndex = event.channel = event.key = -1;
      event.value = UserValueOf(edit.index, edit.value);
      sent = out->tryPush(out, &event.header);
    } else {
      tEventParamGesture event{};
      const uint16_t type = edit.kind == tEdit::Begin ? kEventParamGestureBegin : kEventParamGestureEnd;
      event.header = {sizeof event, 0, kCoreEventSpace, type, 0};
      event.paramId = id;
      sent = out->tryPush(out, &event.header);
    }
    if (!sent) return;  // the host's list is full: the rest go with the next block
    edits_.Drop();
  }
}

void TClapPlugin::Flush(const tInputEvents* in, const tOutputEvents* out) {
  const uint32_t count = in && in->size ? in->size(in) : 0;
  // No audio is rendered here, so events apply in list order and their times are ignored.
  for (uint32_t i = 0; i < count; ++i)
    if (const tEventHeader* event = in->get(in, i)) ApplyEvent(*event);
  SendEdits(out);
}

void TClapPlugin::OnMainThread() { gui_.OnMainThread(); }

void TClapPlugin::BeginEdit(int index) { QueueEdit({tEdit::Begin, index, 0.0f}); }
void TClapPlugin::EditValue(int index, float value) { QueueEdit({tEdit::Value, index, value}); }
void TClapPlugin::EndEdit(int index) {
  QueueEdit({tEdit::End, index, 0.0f});
  // The gesture is complete: have it delivered.
  if (processing_) {
    if (host_->requestProcess) host_->requestProcess(host_);
  } else if (hostParams_ && hostParams_->requestFlush) {
    hostParams_->requestFlush(host_);
  }
}

void TClapPlugin::QueueEdit(const tEdit& edit) {
  // SendEdits uses the index without a check of its own, so one that names no parameter is kept
  // out here.
  if (IsParameter(edit.index)) edits_.Push(edit);
}

bool TClapPlugin::ParamInfo(uint32_t index, tParamInfo* info) const {
  if (!info || index >= static_cast<uint32_t>(kParameterCount)) return false;
  *info = ParamInfoOf(static_cast<int>(index));
  return true;
}

bool TClapPlugin::ParamValue(tId id, double* value) const {
  const std::optional<int> index = ParameterOfId(id);
  if (!index || !value) return false;
  *value = UserValueOf(*index, core_.Parameter(*index));
  return true;
}

bool TClapPlugin::ParamText(tId id, double value, char* text, uint32_t capacity) const {
  const std::optional<int> index = ParameterOfId(id);
  if (!index || !text || capacity == 0) return false;
  const std::string s = UserValueText(*index, value);
  // One byte is kept for the terminator: "-3.5 dB" with a capacity of 5 is cut to "-3.5".
  const size_t n = std::min<size_t>(s.size(), capacity - 1);
  std::memcpy(text, s.data(), n);
  text[n] = 0;
  return true;
}

bool TClapPlugin::ParamOfText(tId id, const char* text, double* value) const {
  const std::optional<int> index = ParameterOfId(id);
  if (!index || !text || !value) return false;
  const std::optional<double> user = UserValueOfText(*index, text);
  if (!user) return false;
  *value = *user;
  return true;
}

// A negative latency would wrap to a huge unsigned number, so it is raised to 0.
uint32_t TClapPlugin::Latency() const { return static_cast<uint32_t>(std::max(0, core_.Latency())); }

bool TClapPlugin::SaveState(const tOutputStream& stream) const {
  if (!OnMainThreadNow() || !stream.write) return false;
  const std::string text = StateText(core_.ReadParameters());
  for (size_t done = 0; done < text.size();) {
    // The stream may take less than it is offered: if 200 of 300 bytes are taken, the next call
    // offers the last 100. Zero counts as failure, or the loop might never end.
    const int64_t n = stream.write(&stream, text.data() + done, text.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool TClapPlugin::LoadState(const tInputStream& stream) {
  if (!OnMainThreadNow() || !stream.read) return false;
  std::string text;
  char buffer[4096];
  for (;;) {
    const int64_t n = stream.read(&stream, buffer, sizeof buffer);
    if (n < 0) return false;
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(std::min<int64_t>(n, sizeof buffer)));
    if (text.size() > kStateLimit) return false;
  }
  // Nothing is applied until the whole text has been read and parsed, so a failure leaves the
  // current parameters as they were.
  const std::optional<tParameterValues> values = ValuesOfState(text);
  if (!values) return false;
  ApplyValues(*values);
  return true;
}

bool TClapPlugin::LoadPreset(uint32_t locationKind, const char* location, const char* loadKey) {
  if (!OnMainThreadNow()) return false;
  // Only presets inside the plug-in are served: they have no location, and the load key alone
  // finds them. Anything else is reported through onError and changes no parameter.
  const tPreset* preset = locationKind == kPresetLocationPlugin && !location && loadKey ? FindPreset(loadKey) : nullptr;
  if (!preset) {
    if (hostPresetLoad_ && hostPresetLoad_->onError)
      hostPresetLoad_->onError(host_, locationKind, location, loadKey, 0, "No such preset in the plug-in");
    return false;
  }
  ApplyValues(preset->Values);
  if (hostState_ && hostState_->markDirty) hostState_->markDirty(host_);
  if (hostPresetLoad_ && hostPresetLoad_->loaded) hostPresetLoad_->loaded(host_, locationKind, location, loadKey);
  return true;
}

void TClapPlugin::ApplyValues(const tParameterValues& values) {
  for (int i = 0; i < kParameterCount; ++i) {
    core_.SetParameter(i, values[i]);
    session_.ParameterChanged(i);
  }
  // The host re-reads the values; they take effect at the next block.
  if (hostParams_ && hostParams_->rescan) hostParams_->rescan(host_, kParamRescanValues);
}

// Offline or real time: the plug-in renders the same either way (its output does
// not depend on how the host slices or schedules blocks), so the mode is only noted.
bool TClapPlugin::SetRenderMode(int32_t mode) {
  // An unknown mode is refused and the last one kept.
  if (mode != kRenderRealtime && mode != kRenderOffline) return false;
  renderMode_ = mode;
  return true;
}

}  // namespace quellar::clap
