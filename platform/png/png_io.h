// Reading and writing 8-bit RGB PNG files as toolkit bitmaps, for the build-time
// picture tools and the tests. The plug-in itself never links this.
#pragma once

#include <string>

#include "platform/ui/bitmap.h"

namespace quellar::png {

// Writes an opaque RGB file; creates the folder when needed. False with a reason.
bool WritePng(const std::string& path, const ui::TBitmap& bitmap, std::string* error = nullptr);
// Reads any PNG (palette, grey, 16-bit and alpha are converted; alpha is dropped).
bool ReadPng(const std::string& path, ui::TBitmap* bitmap, std::string* error = nullptr);

}  // namespace quellar::png
