// quellar-fxpgen FOLDER: writes one VST 2 program file per preset, FOLDER/NAME.fxp.
#include <cstdio>
#include <fstream>
#include <string>

#include "formats/vst2/program_file.h"

// Stops at the first file it cannot write, with exit code 1, and leaves the earlier files in
// place. The folder must already exist, as ofstream does not create it.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quellar-fxpgen FOLDER\n");
    return 2;
  }
  for (const quellar::tPreset& preset : quellar::Presets()) {
    const std::string path = std::string(argv[1]) + "/" + preset.Name + ".fxp";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << quellar::ProgramFile(preset);
    out.close();
    // Tested after close, since buffered data may fail only then; a failed open shows here too.
    if (!out) {
      std::fprintf(stderr, "quellar-fxpgen: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
