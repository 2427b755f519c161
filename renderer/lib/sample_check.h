// Samples that are not numbers (NaN, infinite) made silent where they enter, so that
// nothing downstream (the plug-in, an encoder) ever sees one.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace qhost {

// How many were made silent, and the frame of the first (-1 while none).
struct tNonFiniteCount {
  int64_t count = 0;
  int64_t firstFrame = -1;
};

// Sets every non-finite value of `samples` (n values, `channels` to a frame, the first
// at frame `frame`) to 0, counting them in *seen.
template <typename T>
void SilenceNonFinite(T* samples, size_t n, int channels, int64_t frame, tNonFiniteCount* seen) {
  for (size_t i = 0; i < n; ++i)
    if (!std::isfinite(samples[i])) {
      samples[i] = 0;
      if (seen->count++ == 0) seen->firstFrame = frame + static_cast<int64_t>(i / static_cast<size_t>(channels));
    }
}

}  // namespace qhost
