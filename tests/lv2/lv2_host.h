// A minimal LV2 host for tests: loads the built DSP binary with dlopen, finds its
// descriptor and drives one instance through the descriptor's functions only, as
// an LV2 host does. Control values are given in the ports' own units.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lv2/core/lv2.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formats/lv2/lv2_ports.h"
#include "core/parameter_units.h"
#include "tests/host/audio_support.h"

namespace lv2test {

using quellar::kParameterCount;
using quellar::lv2::kPortCount;

class tLv2Library {
 public:
  tLv2Library() : handle_(dlopen(QUELLAR_LV2_DSP_PATH, RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) return;
    auto entry = reinterpret_cast<LV2_Descriptor_Function>(dlsym(handle_, "lv2_descriptor"));
    descriptor_ = entry ? entry(0) : nullptr;
  }
  ~tLv2Library() {
    if (handle_) dlclose(handle_);
  }
  tLv2Library(const tLv2Library&) = delete;
  tLv2Library& operator=(const tLv2Library&) = delete;

  void* Handle() const { return handle_; }
  const LV2_Descriptor* Descriptor() const { return descriptor_; }

 private:
  void* handle_;
  const LV2_Descriptor* descriptor_ = nullptr;
};

// One instance with every control port connected to a value of its own (the
// table's defaults in user units at first) and the latency port to a float.
class tLv2Instance {
 public:
  tLv2Instance(const LV2_Descriptor* d, double rate) : d_(d) {
    static const LV2_Feature* const kNoFeatures[] = {nullptr};
    handle_ = d->instantiate(d, rate, "/nowhere/", kNoFeatures);
    if (!handle_) return;
    for (int i = 0; i < kParameterCount; ++i) {
      controls_[static_cast<size_t>(i)] =
          quellar::UserValueOf(i, quellar::kParameterTable[static_cast<size_t>(i)].Default);
      d->connect_port(handle_, quellar::lv2::PortOfParameter(i), &controls_[static_cast<size_t>(i)]);
    }
    d->connect_port(handle_, quellar::lv2::kPortLatency, &latency_);
  }
  ~tLv2Instance() {
    if (!handle_) return;
    if (active_) d_->deactivate(handle_);
    d_->cleanup(handle_);
  }
  tLv2Instance(const tLv2Instance&) = delete;
  tLv2Instance& operator=(const tLv2Instance&) = delete;

  explicit operator bool() const { return handle_ != nullptr; }
  void Activate() {
    d_->activate(handle_);
    active_ = true;
  }
  void Deactivate() {
    d_->deactivate(handle_);
    active_ = false;
  }
  // A control in its user unit, read by the next run.
  void Set(int index, float user) { controls_[static_cast<size_t>(index)] = user; }
  // A stored (normalised) value, converted to the port's unit; the conversion
  // must come back exactly, or the test is not comparing like with like.
  void SetStored(int index, float value) {
    const float user = quellar::UserValueOf(index, value);
    EXPECT_EQ(quellar::ValueOfUser(index, user), value) << "parameter " << index << " does not round-trip";
    Set(index, user);
  }
  float Latency() const { return latency_; }

  void Connect(uint32_t port, void* data) { d_->connect_port(handle_, port, data); }
  void Run(const float* inL, const float* inR, float* outL, float* outR, uint32_t n) {
    Connect(quellar::lv2::kPortInLeft, const_cast<float*>(inL));
    Connect(quellar::lv2::kPortInRight, const_cast<float*>(inR));
    Connect(quellar::lv2::kPortOutLeft, outL);
    Connect(quellar::lv2::kPortOutRight, outR);
    d_->run(handle_, n);
  }

  // Renders `in` in blocks whose sizes come from nextBlock (0 allowed).
  tStereo Render(const tStereo& in, const std::function<uint32_t()>& nextBlock) {
    tStereo out(in.size());
    size_t pos = 0;
    while (pos < in.size()) {
      const uint32_t n = static_cast<uint32_t>(std::min<size_t>(nextBlock(), in.size() - pos));
      Run(in.ch[0].data() + pos, in.ch[1].data() + pos, out.ch[0].data() + pos, out.ch[1].data() + pos, n);
      pos += n;
    }
    return out;
  }
  tStereo RenderFixed(const tStereo& in, uint32_t block) {
    return Render(in, [block] { return block; });
  }

 private:
  const LV2_Descriptor* d_;
  LV2_Handle handle_ = nullptr;
  bool active_ = false;
  std::array<float, kParameterCount> controls_{};
  float latency_ = -1.0f;
};

// Loads the library once per test.
class Lv2Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library_.Handle()) << dlerror();
    ASSERT_TRUE(library_.Descriptor());
  }
  std::unique_ptr<tLv2Instance> Started(double rate) {
    auto fx = std::make_unique<tLv2Instance>(library_.Descriptor(), rate);
    if (*fx) fx->Activate();
    return fx;
  }

  tLv2Library library_;
};

}  // namespace lv2test
