// The font files built into the library (generated into the build tree from
// Debian's fonts-liberation2; see LICENSE-fonts.txt beside this file).
#pragma once

#include <cstddef>

namespace quellar::ui::embedded {

extern const unsigned char kLiberationSansRegular[];
extern const std::size_t kLiberationSansRegularSize;
extern const unsigned char kLiberationSansBold[];
extern const std::size_t kLiberationSansBoldSize;

}  // namespace quellar::ui::embedded
