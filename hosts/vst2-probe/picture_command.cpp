// quellar-probe compare-picture LINUX.png WINDOWS.ppm [DIFF.ppm]: the Linux
// editor's picture (quellar-render --screenshot) against the Windows editor's
// (quellar-probe editor): the same size, and how many pixels differ; fails when
// any does. DIFF gets the differing pixels in red over a dimmed copy (Linux only:
// it reads PNG).
#include <cstdio>

#include "platform/png/png_io.h"
#include "hosts/vst2-probe/ppm_file.h"
#include "hosts/vst2-probe/probe_command.h"

namespace qprobe {

namespace {

int RunComparePicture(const tArgs& args) {
  quellar::ui::TBitmap linuxShot;
  tPicture windows;
  std::string error;
  if (!quellar::png::ReadPng(args[0], &linuxShot, &error) || !ReadPpm(args[1], &windows, &error)) return Fail(error);
  if (linuxShot.Width() != windows.width || linuxShot.Height() != windows.height)
    return Fail("sizes differ: " + std::to_string(linuxShot.Width()) + "x" + std::to_string(linuxShot.Height()) +
                " and " + std::to_string(windows.width) + "x" + std::to_string(windows.height));
  tPicture diff = windows;
  size_t differing = 0;
  for (int y = 0; y < windows.height; ++y) {
    for (int x = 0; x < windows.width; ++x) {
      const quellar::ui::TColour c = linuxShot.Pixel(x, y);
      const uint32_t rgb = (static_cast<uint32_t>(quellar::ui::RedOf(c)) << 16) |
                           (static_cast<uint32_t>(quellar::ui::GreenOf(c)) << 8) |
                           static_cast<uint32_t>(quellar::ui::BlueOf(c));
      uint32_t& d = diff.pixels[static_cast<size_t>(y) * static_cast<size_t>(windows.width) + x];
      if (rgb == d) {
        d = (d >> 2) & 0x3F3F3F;
      } else {
        d = 0xFF0000;
        ++differing;
      }
    }
  }
  std::printf("picture %dx%d differing-pixels %zu\n", windows.width, windows.height, differing);
  if (args.size() > 2 && !WritePpm(args[2], diff, &error)) return Fail(error);
  if (differing) return Fail("the editors' pictures differ");
  return 0;
}

const tProbeRegistration kComparePicture({"compare-picture", "LINUX.png WINDOWS.ppm [DIFF.ppm]", 2, RunComparePicture});

}  // namespace
}  // namespace qprobe
