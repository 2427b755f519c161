// TQuellarVst3's identity, life cycle, buses, processing and state. The
// parameters and the editor are in quellar_vst3_controller.cpp.
#include "formats/vst3/quellar_vst3.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "formats/vst3/vst3_parameters.h"
#include "formats/vst3/vst3_state.h"
#include "platform/os/fpu_guard.h"

namespace quellar::vst3 {

namespace {

constexpr float kInitialRate = 44100.0f;

template <typename T>
bool Offer(const char* iid, const tUid& uid, T* face, void** object) {
  if (!SameUid(iid, uid)) return false;
  face->addRef();
  *object = face;
  return true;
}

}  // namespace

TQuellarVst3::TQuellarVst3() : core_(kInitialRate), session_(&core_, this) {
  bypassDelay_.Resize(core_.Latency());
}

TQuellarVst3::~TQuellarVst3() {
  if (handler_) handler_->release();
}

tResult TQuellarVst3::queryInterface(const char* iid, void** object) {
  if (!object) return kInvalidArgument;
  *object = nullptr;
  if (!iid) return kNoInterface;
  IComponent* component = this;
  if (Offer(iid, kIidUnknown, component, object) || Offer(iid, kIidPluginBase, component, object) ||
      Offer(iid, kIidComponent, component, object) ||
      Offer(iid, kIidAudioProcessor, static_cast<IAudioProcessor*>(this), object) ||
      // Single component: hosts find the controller by asking the component for it.
      Offer(iid, kIidEditController, static_cast<IEditController*>(this), object))
    return kResultOk;
  return kNoInterface;
}

uint32_t TQuellarVst3::addRef() { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32_t TQuellarVst3::release() {
  const uint32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) {
    os::tFpuGuard guard;
    delete this;
  }
  return left;
}

// Host quirk: a single-component effect is initialised (and terminated) once as
// component and once more as controller by some hosts; both calls are counted.
tResult TQuellarVst3::initialize(IUnknownBase*) {
  os::tFpuGuard guard;
  ++initialized_;
  return kResultOk;
}

tResult TQuellarVst3::terminate() {
  os::tFpuGuard guard;
  if (initialized_ > 0) --initialized_;
  if (initialized_ == 0 && handler_) {
    handler_->release();
    handler_ = nullptr;
  }
  return kResultOk;
}

// No separate controller class: the component is its own controller.
tResult TQuellarVst3::getControllerClassId(tTuid) { return kResultFalse; }

tResult TQuellarVst3::setIoMode(int32_t) { return kResultOk; }

int32_t TQuellarVst3::getBusCount(int32_t type, int32_t direction) {
  return type == kMediaAudio && (direction == kDirectionInput || direction == kDirectionOutput) ? 1 : 0;
}

tResult TQuellarVst3::getBusInfo(int32_t type, int32_t direction, int32_t index, tBusInfo& bus) {
  os::tFpuGuard guard;
  if (type != kMediaAudio || index != 0 || (direction != kDirectionInput && direction != kDirectionOutput))
    return kInvalidArgument;
  std::memset(&bus, 0, sizeof bus);
  bus.mediaType = kMediaAudio;
  bus.direction = direction;
  bus.channelCount = 2;
  CopyToString128(direction == kDirectionInput ? "Input" : "Output", bus.name);
  bus.busType = kBusMain;
  bus.flags = kBusDefaultActive;
  return kResultOk;
}

tResult TQuellarVst3::getRoutingInfo(tRoutingInfo&, tRoutingInfo&) { return kNotImplemented; }

tResult TQuellarVst3::activateBus(int32_t type, int32_t, int32_t index, tBool) {
  return type == kMediaAudio && index == 0 ? kResultOk : kInvalidArgument;
}

// Deactivation restarts the signal path: the next activation sounds as a new instance.
tResult TQuellarVst3::setActive(tBool state) {
  os::tFpuGuard guard;
  if (!state) {
    core_.Suspend();
    bypassDelay_.Clear();
  }
  return kResultOk;
}

tResult TQuellarVst3::setBusArrangements(tSpeakerArrangement* inputs, int32_t numIns, tSpeakerArrangement* outputs,
                                         int32_t numOuts) {
  // Stereo in, stereo out, and nothing else: the host then keeps ours.
  if (numIns == 1 && numOuts == 1 && inputs && outputs && inputs[0] == kArrangementStereo &&
      outputs[0] == kArrangementStereo)
    return kResultTrue;
  return kResultFalse;
}

tResult TQuellarVst3::getBusArrangement(int32_t direction, int32_t index, tSpeakerArrangement& arrangement) {
  if (index != 0 || (direction != kDirectionInput && direction != kDirectionOutput)) return kInvalidArgument;
  arrangement = kArrangementStereo;
  return kResultOk;
}

tResult TQuellarVst3::canProcessSampleSize(int32_t size) { return size == kSample32 ? kResultTrue : kResultFalse; }

uint32_t TQuellarVst3::getLatencySamples() {
  os::tFpuGuard guard;
  return static_cast<uint32_t>(std::max(0, core_.Latency()));
}

uint32_t TQuellarVst3::getTailSamples() { return getLatencySamples(); }

tResult TQuellarVst3::setupProcessing(tProcessSetup& setup) {
  os::tFpuGuard guard;
  if (setup.symbolicSampleSize != kSample32) return kResultFalse;
  if (!std::isfinite(setup.sampleRate) || setup.sampleRate <= 0.0) return kInvalidArgument;
  try {
    const bool latencyChanged = core_.SetSampleRate(static_cast<float>(setup.sampleRate));
    bypassDelay_.Resize(core_.Latency());
    // Hosts that compensate latency re-read it only when told.
    if (latencyChanged && handler_) handler_->restartComponent(kRestartLatencyChanged);
  } catch (...) {
    return kInternalError;
  }
  return kResultOk;
}

tResult TQuellarVst3::setProcessing(tBool) { return kResultOk; }

void TQuellarVst3::GatherPoints(IParameterChanges* changes, int32_t frames) {
  pointCount_ = 0;
  if (!changes) return;
  const int32_t queues = changes->getParameterCount();
  for (int32_t q = 0; q < queues; ++q) {
    IParamValueQueue* queue = changes->getParameterData(q);
    if (!queue) continue;
    const std::optional<int> index = IndexOfId(queue->getParameterId());
    if (!index) continue;
    const int32_t count = queue->getPointCount();
    for (int32_t p = 0; p < count; ++p) {
      int32_t offset = 0;
      tParamValue value = 0.0;
      if (queue->getPoint(p, offset, value) != kResultOk || std::isnan(value)) continue;
      const tPoint point{std::clamp(offset, 0, std::max(frames - 1, 0)), *index, static_cast<float>(value)};
      if (pointCount_ < kMaxPoints) {
        points_[static_cast<size_t>(pointCount_++)] = point;
      } else {
        SetValue(point.index, point.value);  // more points than room: from the block's start
      }
    }
  }
  // Stable insertion sort by offset: a queue's points keep their order.
  for (int i = 1; i < pointCount_; ++i) {
    const tPoint p = points_[static_cast<size_t>(i)];
    int j = i;
    for (; j > 0 && points_[static_cast<size_t>(j - 1)].offset > p.offset; --j)
      points_[static_cast<size_t>(j)] = points_[static_cast<size_t>(j - 1)];
    points_[static_cast<size_t>(j)] = p;
  }
}

void TQuellarVst3::Render(float* const in[2], float* const out[2], int32_t from, int32_t n) {
  // The input is copied first: hosts may hand the same buffers for input and output.
  for (int32_t done = 0; done < n;) {
    const int32_t k = std::min(kScratch, n - done);
    float* copy[2] = {scratch_.data(), scratch_.data() + kScratch};
    float* dst[2] = {out[0] + from + done, out[1] + from + done};
    for (int c = 0; c < 2; ++c) std::memcpy(copy[c], in[c] + from + done, sizeof(float) * static_cast<size_t>(k));
    core_.Process(copy, dst, k, true);
    bypassDelay_.Run(copy, bypass_.load(std::memory_order_relaxed) ? dst : nullptr, k);
    done += k;
  }
}

tResult TQuellarVst3::process(tProcessData& data) {
  os::tFpuGuard guard;
  try {
    const int32_t frames = std::max(data.numSamples, 0);
    GatherPoints(data.inputParameterChanges, frames);
    const bool audio = frames > 0 && data.numInputs > 0 && data.numOutputs > 0 && data.inputs && data.outputs &&
                       data.inputs[0].numChannels >= 2 && data.outputs[0].numChannels >= 2 &&
                       data.inputs[0].channelBuffers32 && data.outputs[0].channelBuffers32;
    if (!audio) {
      // Host quirk: hosts flush parameter changes with blocks of no samples or no buffers.
      for (int i = 0; i < pointCount_; ++i) SetValue(points_[static_cast<size_t>(i)].index, points_[static_cast<size_t>(i)].value);
      return kResultOk;
    }
    if (data.symbolicSampleSize != kSample32) return kInvalidArgument;
    float* const in[2] = {data.inputs[0].channelBuffers32[0], data.inputs[0].channelBuffers32[1]};
    float* const out[2] = {data.outputs[0].channelBuffers32[0], data.outputs[0].channelBuffers32[1]};
    if (!in[0] || !in[1] || !out[0] || !out[1]) return kInvalidArgument;
    // Sample-accurate changes: the block is cut at each point's offset.
    int32_t pos = 0;
    for (int i = 0; i <= pointCount_; ++i) {
      const int32_t until = i < pointCount_ ? points_[static_cast<size_t>(i)].offset : frames;
      if (until > pos) {
        Render(in, out, pos, until - pos);
        pos = until;
      }
      if (i < pointCount_) SetValue(points_[static_cast<size_t>(i)].index, points_[static_cast<size_t>(i)].value);
    }
    data.outputs[0].silenceFlags = 0;
  } catch (...) {
    return kInternalError;
  }
  return kResultOk;
}

void TQuellarVst3::SetValue(int index, float value) {
  if (index == kParameterCount) {
    bypass_.store(SwitchOn(value), std::memory_order_relaxed);
    return;
  }
  core_.SetParameter(index, value);
  session_.ParameterChanged(index);
}

tResult TQuellarVst3::LoadState(IBStream* stream) {
  os::tFpuGuard guard;
  try {
    const auto bytes = ReadAll(stream);
    if (!bytes) return kResultFalse;
    const tState base{core_.ReadParameters(), bypass_.load()};
    const auto state = DecodeState(*bytes, base);
    if (!state) return kResultFalse;
    for (int i = 0; i < kParameterCount; ++i) SetValue(i, state->values[i]);
    SetValue(kParameterCount, state->bypass ? 1.0f : 0.0f);
  } catch (...) {
    return kInternalError;
  }
  return kResultOk;
}

tResult TQuellarVst3::setComponentStateOf(IBStream* stream) { return LoadState(stream); }

tResult TQuellarVst3::getComponentStateOf(IBStream* stream) {
  os::tFpuGuard guard;
  try {
    return WriteAll(stream, EncodeState(tState{core_.ReadParameters(), bypass_.load()})) ? kResultOk : kResultFalse;
  } catch (...) {
    return kInternalError;
  }
}

// The host hands the controller the component's state after the component
// loaded it; loading it again is harmless and keeps hosts that only call this right.
tResult TQuellarVst3::setComponentState(IBStream* stream) { return LoadState(stream); }

// The controller has no state of its own: everything is in the component's.
tResult TQuellarVst3::setControllerState(IBStream*) { return kResultOk; }
tResult TQuellarVst3::getControllerState(IBStream*) { return kResultOk; }

}  // namespace quellar::vst3
