// What a host sees before it makes an instance: the entry, the factories, the
// one descriptor and its id, the extensions and the audio ports.
#include <cstring>
#include <set>
#include <string>

#include "clap_fixture.h"

namespace claptest {
namespace {

// Checks what the loaded library tells a host, first through the entry and plug-in factory, then
// through the extensions of a created instance. Each group pairs accepted requests with ones that
// must be refused: unknown ids, an index one past the end, a null host. The fixture loads the
// library before each test and checks the host's thread violations after it.
TEST_F(ClapTest, EntryAndPluginFactoryDescribeOnePlugIn) {
  const tPluginEntry* entry = library_.Entry();
  EXPECT_EQ(entry->clapVersion.major, 1u);
  EXPECT_EQ(library_.Factory("clap.no-such-factory"), nullptr);
  const auto* factory = static_cast<const tPluginFactory*>(library_.Factory(kPluginFactoryId));
  ASSERT_NE(factory, nullptr);
  // These checks stop the test on failure, because the lines after them rely on the factory and
  // descriptor being there.
  ASSERT_EQ(factory->getPluginCount(factory), 1u);
  EXPECT_EQ(factory->getPluginDescriptor(factory, 1), nullptr);
  const tPluginDescriptor* d = factory->getPluginDescriptor(factory, 0);
  ASSERT_NE(d, nullptr);
  // The id is saved in every host session: it never changes.
  EXPECT_STREQ(d->id, "org.example.quellar.quellar");
  EXPECT_STREQ(d->name, "Quellar");
  EXPECT_STREQ(d->vendor, "Quellar Audio");
  EXPECT_STREQ(d->version, "2.0");
  EXPECT_EQ(d->clapVersion.major, 1u);
  std::set<std::string> features;
  // The feature list ends with a null pointer; without it this loop would run off the end.
  for (const char* const* f = d->features; *f; ++f) features.insert(*f);
  EXPECT_TRUE(features.count("audio-effect") && features.count("stereo"));
  EXPECT_FALSE(features.count("instrument"));

  EXPECT_EQ(factory->createPlugin(factory, host_.Host(), "org.example.quellar.other"), nullptr);
  EXPECT_EQ(factory->createPlugin(factory, nullptr, kPluginId), nullptr);
  // A separate host is altered so that the fixture's own host_ keeps its valid version. Host() is
  // cast because its version has to be overwritten in place.
  qclap::tClapHost oldHost;
  const_cast<tHost*>(oldHost.Host())->clapVersion = {0, 9, 0};
  EXPECT_EQ(factory->createPlugin(factory, oldHost.Host(), kPluginId), nullptr) << "a host of a draft version";
}

TEST_F(ClapTest, ExtensionsAndStereoPortsProcessedInPlace) {
  auto fx = New();
  // Both the final and the draft id of preset loading must be answered.
  for (const char* id : {kExtAudioPorts, kExtParams, kExtLatency, kExtState, kExtRender, kExtGui, kExtTimerSupport,
                         kExtPresetLoad, kExtPresetLoadDraft})
    EXPECT_NE(fx->Plugin()->getExtension(fx->Plugin(), id), nullptr) << id;
  EXPECT_EQ(fx->Plugin()->getExtension(fx->Plugin(), "clap.note-ports"), nullptr);
  EXPECT_EQ(fx->Plugin()->getExtension(fx->Plugin(), nullptr), nullptr);

  const auto* ports = fx->Extension<tPluginAudioPorts>(kExtAudioPorts);
  for (const bool input : {true, false}) {
    SCOPED_TRACE(input ? "input" : "output");
    ASSERT_EQ(ports->count(fx->Plugin(), input), 1u);
    tAudioPortInfo info{};
    ASSERT_TRUE(ports->get(fx->Plugin(), 0, input, &info));
    // The refused call gets the same struct, so the checks below also notice if it overwrites the
    // fields with other values.
    EXPECT_FALSE(ports->get(fx->Plugin(), 1, input, &info));
    EXPECT_EQ(info.channelCount, 2u);
    EXPECT_STREQ(info.portType, kPortStereo);
    EXPECT_TRUE(info.flags & kAudioPortIsMain);
    // Each port names the other as its partner: input 0 points to 1 and output 1 points to 0,
    // which lets a host use one buffer for both.
    EXPECT_EQ(info.inPlacePair, input ? 1u : 0u);  // the other port's id
    EXPECT_EQ(info.id, input ? 0u : 1u);
  }

  const auto* render = fx->Extension<tPluginRender>(kExtRender);
  EXPECT_FALSE(render->hasHardRealtimeRequirement(fx->Plugin()));
  EXPECT_TRUE(render->set(fx->Plugin(), kRenderOffline));
  EXPECT_TRUE(render->set(fx->Plugin(), kRenderRealtime));
  // 7 is neither of the two render modes set above, so it must be refused.
  EXPECT_FALSE(render->set(fx->Plugin(), 7));
}

}  // namespace
}  // namespace claptest
