// The presets through CLAP's mechanism: the preset-discovery factory lists those
// of the one preset table inside the plug-in, and preset-load with each key gives
// the table's values.
#include "clap_fixture.h"
#include "core/parameter_units.h"
#include "core/presets.h"

namespace claptest {
namespace {

// Runs the discovery once under each factory id, so a host that knows only the draft id must get
// the same list. The comparison goes by position, so the presets have to be declared in the
// table's order, and each load key must be the preset's name, which the next test loads by.
TEST_F(ClapTest, DiscoveryListsThePresetTable) {
  for (const char* id : {kPresetDiscoveryFactoryId, kPresetDiscoveryFactoryIdDraft}) {
    SCOPED_TRACE(id);
    qclap::tDiscovery found;
    std::string error;
    ASSERT_TRUE(qclap::DiscoverPresets(library_, id, &found, &error)) << error;
    ASSERT_EQ(found.locations.size(), 1u);
    EXPECT_EQ(found.locations[0].kind, kPresetLocationPlugin);
    EXPECT_FALSE(found.locations[0].hasLocation) << "a plug-in location has no path";
    EXPECT_EQ(found.locations[0].flags, uint32_t(kPresetIsFactoryContent));
    EXPECT_TRUE(found.metadataOk);
    const auto table = quellar::Presets();
    ASSERT_EQ(found.presets.size(), table.size());
    for (size_t i = 0; i < table.size(); ++i) {
      EXPECT_EQ(found.presets[i].name, table[i].Name);
      EXPECT_EQ(found.presets[i].loadKey, table[i].Name);
      EXPECT_EQ(found.presets[i].description, table[i].Description);
      EXPECT_EQ(found.presets[i].pluginAbi, "clap");
      EXPECT_EQ(found.presets[i].pluginId, kPluginId);
    }
  }
  // Asked directly, the factory has one provider, so index 1 is the first past the end and gives
  // null. The indexer holds only null pointers, so create has to refuse the foreign id without
  // calling into it.
  const auto* factory = static_cast<const tPresetDiscoveryFactory*>(library_.Factory(kPresetDiscoveryFactoryId));
  EXPECT_EQ(factory->count(factory), 1u);
  EXPECT_EQ(factory->getDescriptor(factory, 1), nullptr);
  tPresetIndexer indexer{};
  EXPECT_EQ(factory->create(factory, &indexer, "org.example.other"), nullptr);
}

TEST_F(ClapTest, PresetLoadGivesTheTablesValues) {
  auto fx = New();
  const auto* load = fx->Extension<tPluginPresetLoad>(kExtPresetLoad);
  for (const quellar::tPreset& preset : quellar::Presets()) {
    SCOPED_TRACE(preset.Name);
    // The host counts over the whole test, so the count before each load is kept to show that one
    // load adds exactly one rescan.
    const int rescans = host_.rescans;
    ASSERT_TRUE(load->fromLocation(fx->Plugin(), kPresetLocationPlugin, nullptr, preset.Name));
    for (int i = 0; i < quellar::kParameterCount; ++i)
      EXPECT_EQ(fx->Value(uint32_t(i)), quellar::UserValueOf(i, preset.Values[i])) << i;
    EXPECT_EQ(host_.rescans.load(), rescans + 1) << "the host re-reads the values";
    EXPECT_EQ(host_.presetsLoaded.back(), preset.Name);
  }
  EXPECT_EQ(host_.dirtyMarks.load(), int(quellar::Presets().size()));
  // Three refusals follow: an unknown key, a file location although its key is a real one, and a
  // null key. Each reports one error, and the first two parameters serve as a sample that nothing
  // moved.
  const std::vector<double> before = {fx->Value(0), fx->Value(1)};
  EXPECT_FALSE(load->fromLocation(fx->Plugin(), kPresetLocationPlugin, nullptr, "no-such-preset"));
  EXPECT_FALSE(load->fromLocation(fx->Plugin(), kPresetLocationFile, "/tmp/karaoke", "karaoke"));
  EXPECT_FALSE(load->fromLocation(fx->Plugin(), kPresetLocationPlugin, nullptr, nullptr));
  EXPECT_EQ(host_.presetErrors.size(), 3u);
  EXPECT_EQ((std::vector<double>{fx->Value(0), fx->Value(1)}), before);
}

}  // namespace
}  // namespace claptest
