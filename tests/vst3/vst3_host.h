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
#include "tests/host/audio_support.h"

namespace vst3test {

using namespace quellar::vst3;

// Host objects live on the test's stack or heap; their counts are not used to free them.
template <typename I>
class tHostObject : public I {
 public:
  tResult QUELLAR_VST3_CALL queryInterface(const char* iid, void** object) override {
    *object = nullptr;
    if (SameUid(iid, kIidUnknown) || SameUid(iid, Iid())) {
      *object = this;
      ++references;
      return kResultOk;
    }
    return Other(iid, object);
  }
  uint32_t QUELLAR_VST3_CALL addRef() override { return static_cast<uint32_t>(++references); }
  uint32_t QUELLAR_VST3_CALL release() override { return static_cast<uint32_t>(--references); }
  int references = 1;

 protected:
  virtual const tUid& Iid() const = 0;
  virtual tResult Other(const char*, void**) { return kNoInterface; }
};

class tMemoryStream final : public tHostObject<IBStream> {
 public:
  tMemoryStream() = default;
  explicit tMemoryStream(std::vector<uint8_t> bytes) : bytes(std::move(bytes)) {}
  tResult QUELLAR_VST3_CALL read(void* buffer, int32_t n, int32_t* got) override {
    const size_t k = std::min(static_cast<size_t>(std::max(n, 0)), bytes.size() - pos);
    if (k > 0) std::memcpy(buffer, bytes.data() + pos, k);
    pos += k;
    if (got) *got = static_cast<int32_t>(k);
    return k > 0 ? kResultOk : kResultFalse;
  }
  tResult QUELLAR_VST3_CALL write(void* buffer, int32_t n, int32_t* written) override {
    const auto* p = static_cast<const uint8_t*>(buffer);
    bytes.resize(std::max(bytes.size(), pos + static_cast<size_t>(n)));
    if (n > 0) std::memcpy(bytes.data() + pos, p, static_cast<size_t>(n));
    pos += static_cast<size_t>(n);
    if (written) *written = n;
    return kResultOk;
  }
  tResult QUELLAR_VST3_CALL seek(int64_t to, int32_t mode, int64_t* result) override {
    const int64_t base = mode == kSeekSet ? 0 : mode == kSeekCurrent ? static_cast<int64_t>(pos)
                                                                       : static_cast<int64_t>(bytes.size());
    pos = static_cast<size_t>(std::clamp<int64_t>(base + to, 0, static_cast<int64_t>(bytes.size())));
    if (result) *result = static_cast<int64_t>(pos);
    return kResultOk;
  }
  tResult QUELLAR_VST3_CALL tell(int64_t* at) override {
    if (at) *at = static_cast<int64_t>(pos);
    return kResultOk;
  }
  std::vector<uint8_t> bytes;
  size_t pos = 0;

 private:
  const tUid& Iid() const override { return kIidBStream; }
};

class tQueue final : public tHostObject<IParamValueQueue> {
 public:
  explicit tQueue(tParamId id) : id(id) {}
  tParamId QUELLAR_VST3_CALL getParameterId() override { return id; }
  int32_t QUELLAR_VST3_CALL getPointCount() override { return static_cast<int32_t>(points.size()); }
  tResult QUELLAR_VST3_CALL getPoint(int32_t i, int32_t& offset, tParamValue& value) override {
    if (i < 0 || i >= getPointCount()) return kInvalidArgument;
    offset = points[static_cast<size_t>(i)].first;
    value = points[static_cast<size_t>(i)].second;
    return kResultOk;
  }
  tResult QUELLAR_VST3_CALL addPoint(int32_t offset, tParamValue value, int32_t& index) override {
    index = getPointCount();
    points.emplace_back(offset, value);
    return kResultOk;
  }
  tParamId id;
  std::vector<std::pair<int32_t, tParamValue>> points;

 private:
  const tUid& Iid() const override { return kIidParamValueQueue; }
};

class tChanges final : public tHostObject<IParameterChanges> {
 public:
  int32_t QUELLAR_VST3_CALL getParameterCount() override { return static_cast<int32_t>(queues.size()); }
  IParamValueQueue* QUELLAR_VST3_CALL getParameterData(int32_t i) override {
    return i >= 0 && i < getParameterCount() ? queues[static_cast<size_t>(i)].get() : nullptr;
  }
  IParamValueQueue* QUELLAR_VST3_CALL addParameterData(const tParamId& id, int32_t& index) override {
    for (size_t i = 0; i < queues.size(); ++i)
      if (queues[i]->id == id) {
        index = static_cast<int32_t>(i);
        return queues[i].get();
      }
    index = getParameterCount();
    queues.push_back(std::make_unique<tQueue>(id));
    return queues.back().get();
  }
  void Add(tParamId id, int32_t offset, double value) {
    int32_t index = 0, point = 0;
    addParameterData(id, index)->addPoint(offset, value, point);
  }
  std::vector<std::unique_ptr<tQueue>> queues;

 private:
  const tUid& Iid() const override { return kIidParameterChanges; }
};

// What the plug-in told its host, in order: "begin 3", "perform 3 0.5", "end 3", "restart 8".
class tHandler final : public tHostObject<IComponentHandler> {
 public:
  tResult QUELLAR_VST3_CALL beginEdit(tParamId id) override { return Note("begin " + std::to_string(id)); }
  tResult QUELLAR_VST3_CALL performEdit(tParamId id, tParamValue v) override {
    values[id] = v;
    return Note("perform " + std::to_string(id));
  }
  tResult QUELLAR_VST3_CALL endEdit(tParamId id) override { return Note("end " + std::to_string(id)); }
  tResult QUELLAR_VST3_CALL restartComponent(int32_t flags) override {
    return Note("restart " + std::to_string(flags));
  }
  tResult Note(std::string s) {
    calls.push_back(std::move(s));
    return kResultOk;
  }
  std::vector<std::string> calls;
  std::map<tParamId, double> values;

 private:
  const tUid& Iid() const override { return kIidComponentHandler; }
};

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
class tInstance {
 public:
  explicit tInstance(const tLibrary& library) {
    void* object = nullptr;
    const std::string cid = library.ClassId();
    if (cid.size() != 16 || library.Factory()->createInstance(cid.data(), kIidComponent.bytes, &object) != kResultOk)
      return;
    component = static_cast<IComponent*>(object);
    if (component->queryInterface(kIidAudioProcessor.bytes, &object) == kResultOk)
      processor = static_cast<IAudioProcessor*>(object);
    if (component->queryInterface(kIidEditController.bytes, &object) == kResultOk)
      controller = static_cast<IEditController*>(object);
    component->initialize(nullptr);
    controller->initialize(nullptr);
    controller->setComponentHandler(&handler);
  }
  ~tInstance() {
    if (active) component->setActive(0);
    if (controller) {
      controller->setComponentHandler(nullptr);
      controller->terminate();
      controller->release();
    }
    if (processor) processor->release();
    if (component) {
      component->terminate();
      component->release();
    }
  }
  tInstance(const tInstance&) = delete;
  tInstance& operator=(const tInstance&) = delete;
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

  IComponent* component = nullptr;
  IAudioProcessor* processor = nullptr;
  IEditController* controller = nullptr;
  tHandler handler;
  bool active = false;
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
