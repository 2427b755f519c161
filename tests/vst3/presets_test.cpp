// The preset files written from the preset table: each is a well-formed preset
// file of our class whose component state loads exactly the preset's values.
#include <fstream>
#include <iterator>

#include "core/presets.h"
#include "vst3_host.h"

namespace vst3test {
namespace {

// Reads n bytes, at most 8, with the lowest first: 2C 01 gives 0x2C + (0x01 << 8) = 300. A read
// past the end throws from at(), so a truncated file fails the test.
uint64_t Le(const std::vector<uint8_t>& b, size_t at, int n) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v |= uint64_t(b.at(at + size_t(i))) << (8 * i);
  return v;
}

std::string Words(const std::string& cid) {  // the class id's bytes on Linux are its words in order
  std::string hex;
  char two[3];
  // Taken as unsigned so that a byte such as F0 prints as two digits and is not sign-extended.
  for (unsigned char c : cid) {
    std::snprintf(two, sizeof two, "%02X", unsigned(c));
    hex += two;
  }
  return hex;
}

TEST_F(Vst3Test, PresetFilesLoadTheirPresetsValues) {
  // With an empty table the loop would check nothing and the test would pass.
  ASSERT_FALSE(quellar::Presets().empty());
  for (const quellar::tPreset& preset : quellar::Presets()) {
    SCOPED_TRACE(preset.Name);
    std::ifstream in(std::string(QUELLAR_VST3_PRESETS) + "/" + preset.Name + ".vstpreset", std::ios::binary);
    ASSERT_TRUE(in);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The header takes 48 bytes: 4 of magic, 4 of version, 32 of class id and 8 for the offset of
    // the chunk list.
    ASSERT_GE(file.size(), 48u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "VST3");
    EXPECT_EQ(Le(file, 4, 4), 1u);
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 40), Words(library_.ClassId()));
    const size_t list = size_t(Le(file, 40, 8));
    ASSERT_LT(list + 8, file.size());
    EXPECT_EQ(std::string(file.begin() + long(list), file.begin() + long(list) + 4), "List");
    ASSERT_EQ(Le(file, list + 4, 4), 1u);
    EXPECT_EQ(std::string(file.begin() + long(list) + 8, file.begin() + long(list) + 12), "Comp");
    // The list's single entry holds the chunk's name, then its offset and its size, 8 bytes each.
    const size_t at = size_t(Le(file, list + 12, 8)), size = size_t(Le(file, list + 20, 8));
    ASSERT_LE(at + size, list);

    auto fx = Create();
    // Turned on first, so that the final check sees the load clear it and not just its default.
    fx->controller->setParamNormalized(1000, 1.0);
    ASSERT_EQ(fx->Load(std::vector<uint8_t>(file.begin() + long(at), file.begin() + long(at + size))), kResultOk);
    for (int i = 0; i < quellar::kParameterCount; ++i)
      EXPECT_EQ(fx->controller->getParamNormalized(tParamId(i)), double(preset.Values[i])) << i;
    EXPECT_EQ(fx->controller->getParamNormalized(1000), 0.0) << "a preset turns the bypass off";
  }
}

}  // namespace
}  // namespace vst3test
