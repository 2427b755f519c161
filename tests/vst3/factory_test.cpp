// The module as a host first meets it: the factory's answers, the one class,
// the interfaces an instance hands out, and their reference counts.
#include "vst3_host.h"

namespace vst3test {
namespace {

// Index 0 is the only valid class index. The one past it and a negative one must both be refused.
TEST_F(Vst3Test, FactoryDescribesOneEffectClass) {
  IPluginFactory* f = library_.Factory();
  tFactoryInfo info{};
  ASSERT_EQ(f->getFactoryInfo(&info), kResultOk);
  EXPECT_STREQ(info.vendor, "Quellar Audio");
  EXPECT_EQ(info.flags, kFactoryUnicode);
  ASSERT_EQ(f->countClasses(), 1);

  tClassInfo c{};
  ASSERT_EQ(f->getClassInfo(0, &c), kResultOk);
  EXPECT_STREQ(c.category, "Audio Module Class");
  EXPECT_STREQ(c.name, "Quellar");
  EXPECT_EQ(c.cardinality, kManyInstances);
  EXPECT_NE(f->getClassInfo(1, &c), kResultOk);
  EXPECT_NE(f->getClassInfo(-1, &c), kResultOk);

  void* object = nullptr;
  // The newer factory interface is reached by a query on the first one. A successful query adds a
  // reference, which the release below gives back.
  ASSERT_EQ(f->queryInterface(kIidPluginFactory2.bytes, &object), kResultOk);
  auto* f2 = static_cast<IPluginFactory2*>(object);
  tClassInfo2 c2{};
  ASSERT_EQ(f2->getClassInfo2(0, &c2), kResultOk);
  // Class ids are 16 raw bytes that may contain zeros, so they are compared as memory and not as
  // strings.
  EXPECT_EQ(std::memcmp(c2.cid, c.cid, 16), 0);
  EXPECT_STREQ(c2.subCategories, "Fx|Spatial");
  EXPECT_STREQ(c2.vendor, "Quellar Audio");
  EXPECT_STREQ(c2.version, "2.0.0");
  EXPECT_EQ(c2.classFlags, 0u);
  f2->release();
  // The pointer still holds the released interface here, so the null check shows that a refused
  // query clears it.
  EXPECT_EQ(f->queryInterface(kIidComponent.bytes, &object), kNoInterface);
  EXPECT_EQ(object, nullptr);
}

TEST_F(Vst3Test, CreatesOnlyItsClassWithTheAskedInterface) {
  IPluginFactory* f = library_.Factory();
  const std::string cid = library_.ClassId();
  // Starts out non-null so that the check after the first call proves a refused creation writes
  // null.
  void* object = reinterpret_cast<void*>(1);
  char other[16] = {1};
  EXPECT_EQ(f->createInstance(other, kIidComponent.bytes, &object), kNoInterface);
  EXPECT_EQ(object, nullptr);
  // The class is right but the instance has no such interface. Here a failure of whatever code
  // will do, while an unknown class must give kNoInterface.
  EXPECT_NE(f->createInstance(cid.data(), kIidPlugView.bytes, &object), kResultOk);
  EXPECT_EQ(object, nullptr);
  // Asked for the controller or the processor directly, the same object answers.
  for (const tUid* iid : {&kIidEditController, &kIidAudioProcessor, &kIidUnknown}) {
    // Each pass creates a new object. A release that returns 0 shows that creation handed out
    // exactly one reference, with none left over inside.
    ASSERT_EQ(f->createInstance(cid.data(), iid->bytes, &object), kResultOk);
    auto* unknown = static_cast<IUnknownBase*>(object);
    EXPECT_EQ(unknown->release(), 0u);
  }
}

TEST_F(Vst3Test, OneObjectAnswersForEveryInterfaceAndCountsReferences) {
  auto fx = Create();
  ASSERT_TRUE(*fx);
  void* object = nullptr;
  // The controller must lead back to the very pointer the host holds as the component, not merely
  // to something that works like it.
  ASSERT_EQ(fx->controller->queryInterface(kIidComponent.bytes, &object), kResultOk);
  EXPECT_EQ(object, fx->component);
  // Each successful query is paired with a release. Without it the count of 4 expected below would
  // be too high.
  static_cast<IUnknownBase*>(object)->release();
  ASSERT_EQ(fx->processor->queryInterface(kIidUnknown.bytes, &object), kResultOk);
  EXPECT_EQ(object, fx->component) << "the identity is the same through every interface";
  static_cast<IUnknownBase*>(object)->release();
  EXPECT_EQ(fx->component->queryInterface(kIidPluginFactory.bytes, &object), kNoInterface);
  EXPECT_EQ(object, nullptr);
  // Three references held by the host (component, processor, controller) plus one.
  EXPECT_EQ(fx->component->addRef(), 4u);
  // The reference was added through the component and is dropped through the controller, so 4
  // going to 3 shows that the interfaces share one count.
  EXPECT_EQ(fx->controller->release(), 3u);

  // With no separate controller class to name, a host asks the component itself for the controller
  // interface.
  tTuid controllerClass{};
  EXPECT_EQ(fx->component->getControllerClassId(controllerClass), kResultFalse) << "a single component";
}

TEST_F(Vst3Test, StereoBusesOnly) {
  auto fx = Create();
  EXPECT_EQ(fx->component->getBusCount(kMediaAudio, kDirectionInput), 1);
  EXPECT_EQ(fx->component->getBusCount(kMediaAudio, kDirectionOutput), 1);
  EXPECT_EQ(fx->component->getBusCount(kMediaEvent, kDirectionInput), 0);
  tBusInfo bus{};
  ASSERT_EQ(fx->component->getBusInfo(kMediaAudio, kDirectionOutput, 0, bus), kResultOk);
  EXPECT_EQ(bus.channelCount, 2);
  EXPECT_EQ(bus.busType, kBusMain);
  EXPECT_EQ(bus.flags, kBusDefaultActive);
  EXPECT_NE(fx->component->getBusInfo(kMediaAudio, kDirectionOutput, 1, bus), kResultOk);

  // An arrangement is a mask with one bit for each speaker, so mono has a single bit set.
  tSpeakerArrangement stereo = kArrangementStereo, mono = 1u << 19;
  // A mono input is refused even with a stereo output. The read-back below shows that the input
  // bus is stereo after both calls.
  EXPECT_EQ(fx->processor->setBusArrangements(&mono, 1, &stereo, 1), kResultFalse);
  EXPECT_EQ(fx->processor->setBusArrangements(&stereo, 1, &stereo, 1), kResultTrue);
  tSpeakerArrangement got = 0;
  ASSERT_EQ(fx->processor->getBusArrangement(kDirectionInput, 0, got), kResultOk);
  EXPECT_EQ(got, kArrangementStereo);
  EXPECT_EQ(fx->processor->canProcessSampleSize(kSample32), kResultTrue);
  EXPECT_EQ(fx->processor->canProcessSampleSize(kSample64), kResultFalse);
}

}  // namespace
}  // namespace vst3test
