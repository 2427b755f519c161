/*
 * Converts between TBitmap pixels and PNG files through libpng. Pixels pass through byte buffers
 * of three bytes each, in red, green, blue order, because a TColour is a packed 32-bit word.
 * Errors inside libpng jump back to the setjmp in each function, which destroys the libpng structs
 * and returns a reason through Fail.
 */
#include "platform/png/png_io.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/os/c_file.h"

namespace quellar::png {

namespace {

using quellar::os::tFile;

// Returns false so a caller can report and leave in one statement; a null error pointer drops the
// message.
bool Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

}  // namespace

bool WritePng(const std::string& path, const ui::TBitmap& bitmap, std::string* error) {
  if (bitmap.Empty()) return Fail(error, "empty picture");
  std::error_code ec;
  const auto folder = std::filesystem::path(path).parent_path();
  // A bare file name has no parent folder to create. ec is not examined: if the folder is still
  // absent, the fopen below fails and reports it.
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  // Everything that owns memory exists before setjmp.
  std::vector<png_byte> row(static_cast<size_t>(bitmap.Width()) * 3);
  tFile file(std::fopen(path.c_str(), "wb"));
  if (!file) return Fail(error, "cannot write " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Also reached with a non-zero setjmp result when a later libpng call fails, so one branch
  // cleans up for both cases.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return Fail(error, "libpng failed writing " + path);
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.Width()), static_cast<png_uint_32>(bitmap.Height()), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  for (int y = 0; y < bitmap.Height(); ++y) {
    const ui::TColour* src = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      row[3 * static_cast<size_t>(x)] = static_cast<png_byte>(ui::RedOf(src[x]));
      row[3 * static_cast<size_t>(x) + 1] = static_cast<png_byte>(ui::GreenOf(src[x]));
      row[3 * static_cast<size_t>(x) + 2] = static_cast<png_byte>(ui::BlueOf(src[x]));
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only on closing, so the result of fclose decides success.
  // release() gives up ownership first, which prevents a second close.
  if (std::fclose(file.release()) != 0) return Fail(error, "cannot finish " + path);
  return true;
}

bool ReadPng(const std::string& path, ui::TBitmap* bitmap, std::string* error) {
  tFile file(std::fopen(path.c_str(), "rb"));
  if (!file) return Fail(error, "cannot read " + path);
  png_byte signature[8];
  if (std::fread(signature, 1, 8, file.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0)
    return Fail(error, path + " is not a PNG file");
  std::vector<png_byte> pixels;
  std::vector<png_bytep> rows;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return Fail(error, "libpng failed reading " + path);
  }
  png_init_io(png, file.get());
  // The signature check has already consumed 8 bytes; without this call libpng would look for the
  // signature after them.
  png_set_sig_bytes(png, 8);
  png_read_info(png, info);
  // These transforms reduce each colour type to three 8-bit samples per pixel.
  // png_read_update_info must follow them, so that png_get_rowbytes reports the converted layout.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_read_update_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  // Checked before allocating: at most 8192 x 8192 x 3 bytes are requested. The row length test
  // ensures that libpng writes exactly the space set aside, such as 300 bytes for 100 pixels.
  if (w == 0 || h == 0 || w > static_cast<png_uint_32>(ui::kMaxBitmapSide) ||
      h > static_cast<png_uint_32>(ui::kMaxBitmapSide) || png_get_rowbytes(png, info) != w * 3) {
    png_destroy_read_struct(&png, &info, nullptr);
    return Fail(error, path + ": unsupported picture layout");
  }
  pixels.resize(static_cast<size_t>(w) * h * 3);
  rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels.data() + static_cast<size_t>(y) * w * 3;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  // The caller's bitmap is first touched here, so a failed read leaves it unchanged.
  bitmap->SetSize(static_cast<int>(w), static_cast<int>(h));
  for (png_uint_32 y = 0; y < h; ++y) {
    ui::TColour* out = bitmap->ScanLine(static_cast<int>(y));
    for (png_uint_32 x = 0; x < w; ++x) {
      const png_byte* p = rows[y] + 3 * static_cast<size_t>(x);
      out[x] = ui::MakeColour(p[0], p[1], p[2]);
    }
  }
  return true;
}

}  // namespace quellar::png
