// lv2-ttlgen FOLDER: writes manifest.ttl and the plug-in's description into the
// bundle folder FOLDER (made by the build), from the parameter table, and the
// presets from the preset table.
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/audio_engine.h"
#include "formats/lv2/ttl_writer.h"

namespace {

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) std::fprintf(stderr, "lv2-ttlgen: cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lv2-ttlgen BUNDLE_FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  // The longest delay: the engine created at the highest rate it sizes itself for.
  const int latencyMaximum = quellar::TAudioEngine(192000.0f).PathDelay();
  const bool ok = WriteFile(folder + "/manifest.ttl", quellar::lv2::ManifestTtl()) &&
                  WriteFile(folder + "/" + quellar::lv2::kPluginTtlName, quellar::lv2::PluginTtl(latencyMaximum)) &&
                  WriteFile(folder + "/" + quellar::lv2::kPresetsTtlName, quellar::lv2::PresetsTtl());
  return ok ? 0 : 1;
}
