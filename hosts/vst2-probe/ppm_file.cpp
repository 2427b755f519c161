/*
 * Converts between pixels packed as 0x00RRGGBB and the red, green, blue byte triples of a binary
 * PPM file. Both directions go row by row through one buffer of width * 3 bytes and put the reason
 * for a failure in *error. A picture that WritePpm saved reads back with the same 24-bit colours,
 * provided that neither side is 0 or above the reader's limit.
 */
#include "hosts/vst2-probe/ppm_file.h"

#include <cstdio>

#include "platform/os/c_file.h"

namespace qprobe {

namespace {
using quellar::os::tFile;
// Limits what a header can make ReadPpm allocate: at 16384 by 16384 the pixels take 1 GiB.
constexpr int kMaxSide = 16384;
}  // namespace

bool WritePpm(const std::string& path, const tPicture& picture, std::string* error) {
  tFile f(std::fopen(path.c_str(), "wb"));
  bool ok = f && std::fprintf(f.get(), "P6\n%d %d\n255\n", picture.width, picture.height) > 0;
  std::vector<unsigned char> row(static_cast<size_t>(picture.width) * 3);
  for (int y = 0; ok && y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const uint32_t p = picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) + x];
      row[3 * static_cast<size_t>(x)] = static_cast<unsigned char>(p >> 16);
      row[3 * static_cast<size_t>(x) + 1] = static_cast<unsigned char>(p >> 8);
      row[3 * static_cast<size_t>(x) + 2] = static_cast<unsigned char>(p);
    }
    ok = std::fwrite(row.data(), 1, row.size(), f.get()) == row.size();
  }
  // Buffered bytes may fail to reach the disk only at the close, so its result counts too;
  // release() keeps tFile from closing the file a second time.
  if (ok) ok = std::fclose(f.release()) == 0;
  if (!ok) *error = "cannot write " + path;
  return ok;
}

bool ReadPpm(const std::string& path, tPicture* picture, std::string* error) {
  tFile f(std::fopen(path.c_str(), "rb"));
  int w = 0, h = 0, maxval = 0;
  // The fgetc takes the single whitespace byte that ends the header. Left unread, it would shift
  // every colour byte by one.
  if (!f || std::fscanf(f.get(), "P6 %d %d %d", &w, &h, &maxval) != 3 || std::fgetc(f.get()) == EOF || w <= 0 ||
      h <= 0 || w > kMaxSide || h > kMaxSide || maxval != 255) {
    *error = "not an 8-bit binary PPM file: " + path;
    return false;
  }
  // From here on *picture is overwritten, so a truncated file leaves the rows read so far with
  // zeros below them.
  picture->width = w;
  picture->height = h;
  picture->pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0u);
  std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
  for (int y = 0; y < h; ++y) {
    if (std::fread(row.data(), 1, row.size(), f.get()) != row.size()) {
      *error = "truncated PPM file: " + path;
      return false;
    }
    for (int x = 0; x < w; ++x)
      picture->pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + x] =
          (static_cast<uint32_t>(row[3 * static_cast<size_t>(x)]) << 16) |
          (static_cast<uint32_t>(row[3 * static_cast<size_t>(x) + 1]) << 8) | row[3 * static_cast<size_t>(x) + 2];
  }
  return true;
}

}  // namespace qprobe
