// Pictures as binary PPM files (P6, 8 bits per channel), the one picture format
// both builds of quellar-probe write and read without a library. Pixels are
// 0x00RRGGBB, rows top to bottom.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qprobe {

struct tPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB
};

bool WritePpm(const std::string& path, const tPicture& picture, std::string* error);
bool ReadPpm(const std::string& path, tPicture* picture, std::string* error);

}  // namespace qprobe
