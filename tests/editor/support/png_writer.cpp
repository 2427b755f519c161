/*
 * Saves a bitmap as a PNG through libpng, one converted row at a time. Setup failures and errors
 * raised inside libpng meet in a single clean-up branch that frees the structs and closes the
 * file. An empty bitmap is refused before anything is created.
 */
#include "support/png_writer.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace quellar::test {

bool WritePng(const std::string& path, const ui::TBitmap& bitmap) {
  if (bitmap.Empty()) return false;
  // With an error code the call does not throw; a folder that could not be made shows up as a
  // failed fopen.
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  // Allocated before setjmp: a libpng error jumps back past nothing that owns memory.
  std::vector<png_byte> row(static_cast<size_t>(bitmap.Width()) * 3);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // setjmp returns 0 at first. A later libpng error jumps back here with a nonzero result and
  // enters this branch.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.Width()), static_cast<png_uint_32>(bitmap.Height()), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < bitmap.Height(); ++y) {
    const ui::TColour* src = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      row[3 * x] = static_cast<png_byte>(ui::RedOf(src[x]));
      row[3 * x + 1] = static_cast<png_byte>(ui::GreenOf(src[x]));
      row[3 * x + 2] = static_cast<png_byte>(ui::BlueOf(src[x]));
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes buffered data, so a late write error still returns false.
  return std::fclose(file) == 0;
}

}  // namespace quellar::test
