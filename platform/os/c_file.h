// A C stdio file that closes itself: tFile f(std::fopen(path, "rb")). To see
// whether a written file was closed cleanly, close it yourself:
// std::fclose(f.release()) == 0.
#pragma once

#include <cstdio>
#include <memory>

namespace quellar::os {

struct tFileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using tFile = std::unique_ptr<std::FILE, tFileCloser>;

}  // namespace quellar::os
