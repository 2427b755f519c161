// assetgen: makes the editor's pictures.
//
//   assetgen OUTDIR         writes every picture as a PNG file into OUTDIR
//   assetgen --check DIR    regenerates them and compares with the files in DIR
//                           (exit status 1, naming each file that differs)
//
// The committed pictures in editor/assets/ are this program's output; the check
// runs as a test so that they never drift from the controls that draw over them.
#include <cstdio>
#include <string>

#include "generators/editor-art/faceplate.h"
#include "platform/png/png_io.h"

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string(argv[1]) == "--check";
  if (!(argc == 2 || check)) {
    std::fprintf(stderr, "usage: assetgen OUTDIR | assetgen --check DIR\n");
    return 2;
  }
  const std::string dir = argv[argc - 1];
  const quellar::art::tPictureSet pictures = quellar::art::GeneratePictures();
  int failures = 0;
  for (const auto& [name, picture] : pictures) {
    const std::string path = dir + "/" + name;
    std::string error;
    if (check) {
      quellar::ui::TBitmap committed;
      if (!quellar::png::ReadPng(path, &committed, &error)) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        ++failures;
      } else if (!(committed.Width() == picture.Width() && committed.Height() == picture.Height() && [&] {
                   for (int y = 0; y < picture.Height(); ++y)
                     for (int x = 0; x < picture.Width(); ++x)
                       if (committed.Pixel(x, y) != picture.Pixel(x, y)) return false;
                   return true;
                 }())) {
        std::fprintf(stderr, "assetgen: %s differs from what the generator makes; regenerate with assetgen %s\n",
                     path.c_str(), dir.c_str());
        ++failures;
      }
    } else if (!quellar::png::WritePng(path, picture, &error)) {
      std::fprintf(stderr, "assetgen: %s\n", error.c_str());
      ++failures;
    }
  }
  if (check) std::printf("%zu passed, %d failed\n", pictures.size() - failures, failures);
  return failures == 0 ? 0 : 1;
}
