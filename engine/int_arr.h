// tIntArr: a growable array of 32-bit signed integers with range-checked access.
// An index outside 0 ... Count() - 1 throws tEngineError. Resizing keeps the
// entries that remain and zeroes new ones; only resizing allocates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine_error.h"

namespace quellar {

class tIntArr {
 public:
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  void SetCount(int32_t n) { items_.resize(n > 0 ? static_cast<size_t>(n) : 0u, 0); }

  int32_t& operator[](int32_t i) {
    Check(i);
    return items_[static_cast<size_t>(i)];
  }
  int32_t operator[](int32_t i) const {
    Check(i);
    return items_[static_cast<size_t>(i)];
  }

 private:
  void Check(int32_t i) const {
    if (i < 0 || i >= Count())
      throw tEngineError("tIntArr index " + std::to_string(i) + " out of range 0.." +
                         std::to_string(Count() - 1));
  }

  std::vector<int32_t> items_;
};

}  // namespace quellar
