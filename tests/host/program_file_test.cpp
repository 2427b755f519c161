// The presets' program files as the build writes them, read as a host reads a
// .fxp (big-endian fields), and loaded into the built plug-in through its entry.
#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/presets.h"
#include "plugin_fixture.h"

namespace {

// A regular program file's fields.
struct tProgramFile {
  std::string chunkMagic, fxMagic, id, name;
  uint32_t byteSize = 0, formatVersion = 0, plugInVersion = 0, count = 0;
  std::vector<float> values;
  size_t fileBytes = 0;
  bool paddedWithZeros = true;  // after the name's terminator
};

tProgramFile ReadProgramFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  tProgramFile f;
  f.fileBytes = bytes.size();
  if (bytes.size() < 56) return f;
  size_t at = 0;
  auto word = [&] {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w = (w << 8) | static_cast<unsigned char>(bytes[at++]);
    return w;
  };
  auto text = [&](size_t n) {
    const std::string t = bytes.substr(at, n);
    at += n;
    return t;
  };
  f.chunkMagic = text(4);
  f.byteSize = word();
  f.fxMagic = text(4);
  f.formatVersion = word();
  f.id = text(4);
  f.plugInVersion = word();
  f.count = word();
  const std::string name = text(28);
  f.name = name.substr(0, name.find('\0'));
  for (size_t i = f.name.size(); i < name.size(); ++i) f.paddedWithZeros &= name[i] == '\0';
  while (at + 4 <= bytes.size()) f.values.push_back(std::bit_cast<float>(word()));
  return f;
}

std::string FileOf(const quellar::tPreset& p) { return std::string(QUELLAR_FXP_FOLDER) + "/" + p.Name + ".fxp"; }

TEST_F(PluginTest, ProgramFileFieldByField) {
  const quellar::tPreset& karaoke = *quellar::FindPreset("karaoke");
  const tProgramFile f = ReadProgramFile(FileOf(karaoke));
  EXPECT_EQ(f.fileBytes, 56u + 4u * 16u);
  EXPECT_EQ(f.chunkMagic, "CcnK");
  EXPECT_EQ(f.byteSize, f.fileBytes - 8);
  EXPECT_EQ(f.fxMagic, "FxCk");
  EXPECT_EQ(f.formatVersion, 1u);
  EXPECT_EQ(f.id, "DuRo");
  // The file names the plug-in as its record does.
  const int32_t id = fx_->Raw()->uniqueID;
  EXPECT_EQ(f.id, std::string({char(id >> 24), char(id >> 16), char(id >> 8), char(id)}));
  EXPECT_EQ(f.plugInVersion, uint32_t(fx_->Raw()->version));
  EXPECT_EQ(f.count, uint32_t(fx_->NumParams()));
  EXPECT_EQ(f.name, "karaoke");
  EXPECT_TRUE(f.paddedWithZeros);
  ASSERT_EQ(f.values.size(), 16u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(f.values[size_t(i)], karaoke.Values[i]) << "parameter " << i;
}

// One file per preset and nothing else; each, loaded as a host loads it, leaves
// the plug-in holding the table's values.
TEST_F(PluginTest, EveryProgramFileLoadsTheTablesValues) {
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(QUELLAR_FXP_FOLDER))
    files += entry.path().extension() == ".fxp";
  EXPECT_EQ(files, quellar::Presets().size());
  fx_->Start(44100.0f, 512);
  for (const quellar::tPreset& p : quellar::Presets()) {
    SCOPED_TRACE(p.Name);
    const tProgramFile f = ReadProgramFile(FileOf(p));
    ASSERT_EQ(f.count, uint32_t(fx_->NumParams()));
    ASSERT_EQ(f.values.size(), f.count);
    EXPECT_EQ(f.name, p.Name);
    for (int i = 0; i < fx_->NumParams(); ++i) fx_->SetParameter(i, f.values[size_t(i)]);
    fx_->SetProgramName(f.name);
    for (int i = 0; i < fx_->NumParams(); ++i) EXPECT_EQ(fx_->GetParameter(i), p.Values[i]) << fx_->ParamName(i);
    EXPECT_EQ(fx_->ProgramName(), p.Name);
  }
}

}  // namespace
