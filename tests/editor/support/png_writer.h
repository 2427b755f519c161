// Writes a bitmap as an 8-bit RGB PNG file, for looking at test renderings.
#pragma once

#include <string>

#include "platform/ui/bitmap.h"

namespace quellar::test {

// Creates the folder if needed; false when the file cannot be written.
bool WritePng(const std::string& path, const ui::TBitmap& bitmap);

}  // namespace quellar::test
