// Frame lengths: 4096 samples at the base rates (up to 50 kHz), twice and four
// times that at higher rates; spectral stages accept any power of two up to the
// largest.
#pragma once

#include <cstdint>

namespace quellar {

constexpr int32_t kBaseFrameLength = 4096;
constexpr int32_t kMaxFrameLength = 4 * kBaseFrameLength;

constexpr bool IsValidFrameLength(int N) { return N >= 2 && N <= kMaxFrameLength && (N & (N - 1)) == 0; }

}  // namespace quellar
