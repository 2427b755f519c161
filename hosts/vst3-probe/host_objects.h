// The host's side of the VST 3 interface, for our own hosts and tests: a
// memory stream, parameter changes with their queues, and a component handler
// that notes what the plug-in told it. Host objects live on the stack or in their
// owner; their reference counts are kept but never free them.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formats/vst3/vst3_abi.h"

namespace qhost::vst3 {

using namespace quellar::vst3;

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

// One instance as a host holds it: the component, its processor and its controller
// (asked of the component), initialised, with our handler; released in the order
// hosts release them.
struct tHeldInstance {
  tHeldInstance() = default;
  tHeldInstance(const tHeldInstance&) = delete;
  tHeldInstance& operator=(const tHeldInstance&) = delete;
  ~tHeldInstance() {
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
  // The class `cid` (16 bytes) of the factory; false when any of the three is missing.
  bool Create(IPluginFactory* factory, const char* cid) {
    void* object = nullptr;
    if (factory->createInstance(cid, kIidComponent.bytes, &object) != kResultOk) return false;
    component = static_cast<IComponent*>(object);
    if (component->queryInterface(kIidAudioProcessor.bytes, &object) == kResultOk)
      processor = static_cast<IAudioProcessor*>(object);
    if (component->queryInterface(kIidEditController.bytes, &object) == kResultOk)
      controller = static_cast<IEditController*>(object);
    if (!processor || !controller) return false;
    component->initialize(nullptr);
    controller->initialize(nullptr);
    controller->setComponentHandler(&handler);
    return true;
  }

  IComponent* component = nullptr;
  IAudioProcessor* processor = nullptr;
  IEditController* controller = nullptr;
  tHandler handler;
  bool active = false;
};

}  // namespace qhost::vst3
