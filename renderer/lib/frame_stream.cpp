/*
 * Serves planar channels from memory as interleaved frames, moving a read position forward until
 * it returns 0. The first channel's length counts for all, so no other may be shorter.
 */
#include "renderer/lib/frame_stream.h"

#include <algorithm>

namespace qhost {

int64_t tMemorySource::Read(float* interleaved, int64_t frames) {
  const size_t nch = channels_->size();
  if (nch == 0) return 0;
  const int64_t length = static_cast<int64_t>((*channels_)[0].size());
  const int64_t n = std::clamp<int64_t>(length - pos_, 0, frames);
  for (int64_t i = 0; i < n; ++i)
    for (size_t c = 0; c < nch; ++c)
      interleaved[static_cast<size_t>(i) * nch + c] = (*channels_)[c][static_cast<size_t>(pos_ + i)];
  pos_ += n;
  return n;
}

}  // namespace qhost
