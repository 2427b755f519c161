// The engine's one exception type. Thrown by the sample buffer's copy for a
// negative position, by a range error of tIntArr and by a frame layout that
// cannot be built; the block pipeline catches it around each FIFO buffer, so it
// never reaches the host.
#pragma once

#include <stdexcept>

namespace quellar {

class tEngineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace quellar
