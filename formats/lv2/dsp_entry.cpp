// The LV2 plug-in's audio side: one format-neutral core per instance, created
// at the host's rate. Control ports carry values in the units a user
// reads; each run converts those that changed since the last run into the
// instance's stored values. The control ports are the whole state.
//
// run allocates nothing, takes no lock and never blocks: host blocks are cut into
// chunks as long as the buffers made at instantiation, which unconnected audio
// ports read silence from or write into. Every entry masks
// floating-point exceptions and flushes denormals, and no exception leaves one.
#include <lv2/core/lv2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "formats/lv2/lv2_ports.h"
#include "platform/os/fpu_guard.h"
#include "core/parameter_units.h"
#include "core/quellar_core.h"

namespace quellar::lv2 {

namespace {

constexpr uint32_t kChunk = 4096;  // the size of the stand-in buffers for unconnected audio ports

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class tInstance {
 public:
  explicit tInstance(float sampleRate)
      : core_(sampleRate), silence_(kChunk, 0.0f), discard_(2 * kChunk, 0.0f) {
    // The instance starts at the table's defaults: ports that hold them change nothing.
    for (int i = 0; i < kParameterCount; ++i)
      sent_[static_cast<size_t>(i)] = UserValueOf(i, kParameterTable[static_cast<size_t>(i)].Default);
  }

  void Connect(uint32_t port, void* data) {
    if (port < kPortFirstParameter) {
      audio_[port] = static_cast<float*>(data);
    } else if (const int index = ParameterOfPort(port); index >= 0) {
      controls_[static_cast<size_t>(index)] = static_cast<const float*>(data);
    } else if (port == kPortLatency) {
      latency_ = static_cast<float*>(data);
    }
  }

  // Activation starts the signal path afresh; deactivation restarts it, so the
  // next activation sounds as a new instance would.
  void Activate() {}
  void Deactivate() { core_.Suspend(); }

  void Run(uint32_t frames) {
    for (int i = 0; i < kParameterCount; ++i) {
      const float* port = controls_[static_cast<size_t>(i)];
      if (!port) continue;
      const float user = *port;
      float& sent = sent_[static_cast<size_t>(i)];
      if (SameBits(user, sent)) continue;
      sent = user;
      core_.SetParameter(i, ValueOfUser(i, user));
    }
    if (latency_) *latency_ = static_cast<float>(core_.Latency());

    for (uint32_t done = 0; done < frames;) {
      const uint32_t n = std::min(kChunk, frames - done);
      float* inputs[2];
      float* outputs[2];
      for (int c = 0; c < 2; ++c) {
        float* in = audio_[kPortInLeft + c];
        float* out = audio_[kPortOutLeft + c];
        inputs[c] = in ? in + done : silence_.data();
        outputs[c] = out ? out + done : discard_.data() + c * kChunk;
      }
      core_.Process(inputs, outputs, static_cast<int32_t>(n), true);
      done += n;
    }
  }

 private:
  TQuellarCore core_;
  std::array<float*, kPortFirstParameter> audio_{};
  std::array<const float*, kParameterCount> controls_{};
  float* latency_ = nullptr;
  std::array<float, kParameterCount> sent_{};  // the user values the instance was last given
  std::vector<float> silence_;
  std::vector<float> discard_;
};

tInstance* Of(LV2_Handle handle) { return static_cast<tInstance*>(handle); }

LV2_Handle Instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const*) {
  os::tFpuGuard guard;
  if (!std::isfinite(rate) || rate <= 0.0) return nullptr;
  try {
    return new tInstance(static_cast<float>(rate));
  } catch (...) {
    return nullptr;  // out of memory or any other failure: the host sees a refusal
  }
}

void ConnectPort(LV2_Handle handle, uint32_t port, void* data) {
  if (handle) Of(handle)->Connect(port, data);
}

void Activate(LV2_Handle handle) {
  os::tFpuGuard guard;
  if (!handle) return;
  try {
    Of(handle)->Activate();
  } catch (...) {
  }
}

void Run(LV2_Handle handle, uint32_t frames) {
  os::tFpuGuard guard;
  if (!handle) return;
  try {
    Of(handle)->Run(frames);
  } catch (...) {
  }
}

void Deactivate(LV2_Handle handle) {
  os::tFpuGuard guard;
  if (!handle) return;
  try {
    Of(handle)->Deactivate();
  } catch (...) {
  }
}

void Cleanup(LV2_Handle handle) {
  os::tFpuGuard guard;
  delete Of(handle);
}

const void* ExtensionData(const char*) { return nullptr; }

const LV2_Descriptor kDescriptor = {kPluginUri, Instantiate, ConnectPort, Activate,
                                    Run,        Deactivate,  Cleanup,     ExtensionData};

}  // namespace

}  // namespace quellar::lv2

extern "C" __attribute__((visibility("default"))) const LV2_Descriptor* lv2_descriptor(uint32_t index) {
  return index == 0 ? &quellar::lv2::kDescriptor : nullptr;
}
