// A minimal VST 3 host for tests: loads the built bundle's binary with dlopen,
// calls ModuleEntry, takes the factory from GetPluginFactory and drives one
// instance through the interfaces the factory hands out, as a host does. The
// host's side (streams, parameter changes, the component handler, the frame
// and its run loop) is implemented here on our declaration of the interface.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formats/vst3/vst3_abi.h"
#include "hosts/vst3-probe/host_objects.h"
#include "tests/host/audio_support.h"

namespace vst3test {

using namespace quellar::vst3;

using namespace qhost::vst3;

class tLibrary {
 public:
  tLibrary() : handle_(dlopen(QUELLAR_VST3_PATH, RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) return;
    auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(handle_, "ModuleEntry"));
    auto factory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(handle_, "GetPluginFactory"));
    if (!entry || !factory || !entry(handle_)) return;
    entered_ = true;
    factory_ = factory();
  }
  ~tLibrary() {
    if (factory_) factory_->release();
    if (entered_) reinterpret_cast<bool (*)()>(dlsym(handle_, "ModuleExit"))();
    if (handle_) dlclose(handle_);
  }
  tLibrary(const tLibrary&) = delete;
  tLibrary& operator=(const tLibrary&) = delete;

  void* Handle() const { return handle_; }
  IPluginFactory* Factory() const { return factory_; }
  // The first class's id.
  std::string ClassId() const {
    tClassInfo info{};
    if (!factory_ || factory_->getClassInfo(0, &info) != kResultOk) return {};
    return std::string(info.cid, 16);
  }

 private:
  void* handle_;
  bool entered_ = false;
  IPluginFactory* factory_ = nullptr;
};

// One instance as a host holds it: the component, its processor and its controller.
class tInstance : public tHeldInstance {
 public:
  explicit tInstance(const tLibrary& library) {
    const std::string cid = library.ClassId();
    if (cid.size() == 16) Create(library.Factory(), cid.data());
  }
  explicit operator bool() const { return component && processor && controller; }

  // Sets up at the rate, stereo, and activates.
  void Start(double rate, int32_t maxBlock = 4096) {
    tSpeakerArrangement stereo = kArrangementStereo;
    tSpeakerArrangement in = stereo, out = stereo;
    EXPECT_EQ(processor->setBusArrangements(&in, 1, &out, 1), kResultTrue);
    tProcessSetup setup{kProcessRealtime, kSample32, maxBlock, rate};
    EXPECT_EQ(processor->setupProcessing(setup), kResultOk);
    EXPECT_EQ(component->setActive(1), kResultOk);
    EXPECT_EQ(processor->setProcessing(1), kResultOk);
    active = true;
  }
  // One block; changes may be null.
  tResult Process(float* const in[2], float* const out[2], int32_t n, IParameterChanges* changes = nullptr) {
    tAudioBusBuffers inBus{}, outBus{};
    inBus.numChannels = 2;
    inBus.channelBuffers32 = const_cast<float**>(in);
    outBus.numChannels = 2;
    outBus.channelBuffers32 = const_cast<float**>(out);
    tProcessData data{};
    data.processMode = kProcessRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = n;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.inputParameterChanges = changes;
    return processor->process(data);
  }
  std::vector<uint8_t> State() {
    tMemoryStream s;
    EXPECT_EQ(component->getComponentStateOf(&s), kResultOk);
    return s.bytes;
  }
  tResult Load(const std::vector<uint8_t>& bytes) {
    tMemoryStream s(bytes);
    return component->setComponentStateOf(&s);
  }
  std::string Text(tParamId id, double v) {
    tString128 text{};
    if (controller->getParamStringByValue(id, v, text) != kResultOk) return "?";
    std::string s;
    for (int i = 0; i < 128 && text[i]; ++i) s.push_back(static_cast<char>(text[i]));
    return s;
  }
};

class Vst3Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library_.Handle()) << dlerror();
    ASSERT_TRUE(library_.Factory());
  }
  std::unique_ptr<tInstance> Create() {
    auto fx = std::make_unique<tInstance>(library_);
    EXPECT_TRUE(*fx);
    return fx;
  }
  tLibrary library_;
};

}  // namespace vst3test
