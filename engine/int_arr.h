// tIntArr: a growable array of 32-bit signed integers with range-checked access
// that never throws and never allocates. An index outside 0 ... Count() - 1
// reads as 0; through the non-const operator[] it yields a spare slot that is
// zeroed on every such access, so a write there lands nowhere that is ever read
// back. Resizing keeps the entries that remain and zeroes new ones; only
// resizing allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quellar {

class tIntArr {
 public:
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  void SetCount(int32_t n) { items_.resize(n > 0 ? static_cast<std::size_t>(n) : 0u, 0); }

  int32_t& operator[](int32_t i) {
    if (!InRange(i)) {
      spare_ = 0;
      return spare_;
    }
    return items_[static_cast<std::size_t>(i)];
  }
  int32_t operator[](int32_t i) const { return InRange(i) ? items_[static_cast<std::size_t>(i)] : 0; }

 private:
  bool InRange(int32_t i) const { return i >= 0 && i < Count(); }

  std::vector<int32_t> items_;
  int32_t spare_ = 0;
};

}  // namespace quellar
