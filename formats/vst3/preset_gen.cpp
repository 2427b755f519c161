// quellar-vst3-presetgen DIR: writes DIR/NAME.vstpreset for every preset of the
// table (preset_file.h), at build time.
#include <cstdio>
#include <string>

#include "core/presets.h"
#include "formats/vst3/preset_file.h"
#include "platform/os/c_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quellar-vst3-presetgen DIR\n");
    return 2;
  }
  for (const quellar::tPreset& preset : quellar::Presets()) {
    // The preset's name becomes the file name as it stands, so it must be valid as one and unique
    // in the table, or a later preset overwrites an earlier one. DIR must exist, since fopen
    // creates no folders.
    const std::string path = std::string(argv[1]) + "/" + preset.Name + ".vstpreset";
    const std::vector<uint8_t> bytes = quellar::vst3::PresetFileOf(preset);
    quellar::os::tFile f(std::fopen(path.c_str(), "wb"));
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size() || std::fclose(f.release()) != 0) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      // The first failure ends the run; files already written stay.
      return 1;
    }
  }
  return 0;
}
