// Byte helpers for the tag writers (output_tags.h): fixed-width integers appended to
// or read from a byte string, big- and little-endian.
#pragma once

#include <cstdint>
#include <string>

namespace qhost {

// `bytes` is at most 8 in all of these.
inline void PutBe(std::string* out, uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

inline void PutLe(std::string* out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// Reads `bytes` bytes at `at`; the caller checks that they are there.
inline uint64_t GetBe(const std::string& in, size_t at, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(in[at + static_cast<size_t>(i)]);
  return v;
}

inline uint64_t GetLe(const std::string& in, size_t at, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(in[at + static_cast<size_t>(i)]);
  return v;
}

inline void SetLe(std::string* in, size_t at, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) (*in)[at + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xff);
}

}  // namespace qhost
