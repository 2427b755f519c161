/*
 * Holds one or two channels of samples and moves them between the host's arrays and other buffers.
 * Storage grows on demand and is otherwise reused, so a steady block size costs no allocation.
 * Samples are reached through channelTable_, which has to be refreshed whenever storage_ or
 * stereo_ changes; its right entry is null for a mono buffer, even if storage for that channel is
 * kept.
 */
#include "engine/smart_buffer.h"

#include <algorithm>
#include <cstring>

namespace quellar {

namespace {

// Uses memmove, so the ranges may overlap, as when a buffer is loaded from itself. A negative
// count would become a huge size; the callers pass only positive ones.
void MoveSamples(float* to, const float* from, int32_t count) {
  std::memmove(to, from, static_cast<size_t>(count) * sizeof(float));
}

}  // namespace

tSmartBuffer::tSmartBuffer(bool stereo, int32_t capacity) { Create(stereo, capacity); }

void tSmartBuffer::Create(bool stereo, int32_t capacity) {
  FreeData();
  stereo_ = stereo;
  length_ = 0;
  SetCapacity(capacity);
}

void tSmartBuffer::FreeData() {
  if (capacity_ > 0) {
    storage_[0].reset();
    storage_[1].reset();
    capacity_ = 0;
  }
  RefreshChannelTable();
}

// Only ever grows. Growing replaces the samples with zeros instead of copying them, and leaves
// length_ alone. A mono buffer loses any right storage it had kept.
void tSmartBuffer::SetCapacity(int32_t n) {
  if (n <= capacity_) return;
  // Allocate before freeing, so a failed allocation leaves the buffer as it was.
  std::unique_ptr<float[]> left(new float[static_cast<size_t>(n)]());
  std::unique_ptr<float[]> right;
  if (stereo_) right.reset(new float[static_cast<size_t>(n)]());
  FreeData();
  storage_[0] = std::move(left);
  storage_[1] = std::move(right);
  capacity_ = n;
  RefreshChannelTable();
}

// Within the capacity the samples stay, and a longer length exposes whatever lay behind the old
// end. With capacity 512, going from 100 to 300 keeps everything; going to 600 reallocates and
// leaves 600 zeros.
void tSmartBuffer::SetLength(int32_t n) {
  if (n < 0) n = 0;
  SetCapacity(n);
  length_ = n;
}

void tSmartBuffer::SetStereo(bool flag) {
  if (flag == stereo_) return;
  // A mono buffer keeps its right channel's storage, so that a host switching
  // between mono and stereo input costs no allocation; only a buffer that never
  // had one allocates it.
  if (flag && !storage_[1] && capacity_ > 0) storage_[1].reset(new float[static_cast<size_t>(capacity_)]());
  stereo_ = flag;
  RefreshChannelTable();
  // Clears the whole capacity, not just the current length, since a kept right channel still holds
  // samples from its last stereo use.
  for (int c = 0; c < (stereo_ ? 2 : 1); ++c)
    if (channelTable_[c]) std::fill_n(channelTable_[c], capacity_, 0.0f);
}

// Takes over layout and length, not samples. The storage is freed first because SetCapacity never
// shrinks: a mono buffer of 1024 given a stereo source of 512 ends up stereo with 512.
void tSmartBuffer::AssignFormat(const tSmartBuffer& source) {
  if (capacity_ < source.capacity_ || stereo_ != source.stereo_) {
    FreeData();
    stereo_ = source.stereo_;
    SetCapacity(source.capacity_);
  }
  SetLength(source.ValidLength());
}

void tSmartBuffer::Clear() {
  const int32_t n = ValidLength();
  if (n <= 0) return;
  std::fill_n(channelTable_[0], n, 0.0f);
  if (stereo_) std::fill_n(channelTable_[1], n, 0.0f);
}

// Returns false only for a negative position; anything else out of range is clipped. With length
// 100, capacity 512 and a long enough source, 50 samples to position 80 copy 20, or all 50 when
// extending, which makes the length 130.
bool tSmartBuffer::LoadFrom(const tSmartBuffer& aSource, int32_t aFromPos, int32_t aCount, int32_t aToPos,
                            bool aExtend) {
  if (aFromPos < 0 || aToPos < 0) return false;
  const int32_t limit = aExtend ? capacity_ : ValidLength();
  const int32_t sourceLength = aSource.ValidLength();
  if (aToPos >= limit || aFromPos >= sourceLength) return true;
  // 64-bit sums: a count near the int32 limit must clip, not wrap.
  int64_t count = aCount;
  if (aFromPos + count > sourceLength) count = sourceLength - aFromPos;
  if (aToPos + count > limit) count = limit - aToPos;
  // A count of 0 or less copies nothing (but still sets the length when extending).
  const auto n = static_cast<int32_t>(count > 0 ? count : 0);
  if (n > 0) {
    MoveSamples(channelTable_[0] + aToPos, aSource.channelTable_[0] + aFromPos, n);
    if (stereo_) {
      // A mono source feeds both channels of a stereo buffer; a mono buffer takes only the left of
      // a stereo source.
      const float* from = aSource.stereo_ ? aSource.channelTable_[1] : aSource.channelTable_[0];
      MoveSamples(channelTable_[1] + aToPos, from + aFromPos, n);
    }
  }
  // The length becomes the end of the copied range, so extending can also shorten the buffer.
  if (aExtend) length_ = aToPos + n;
  return true;
}

void tSmartBuffer::ReadHostInputs(const float* const* inputs, int32_t count) {
  const float* left = inputs ? inputs[0] : nullptr;
  const float* right = inputs ? inputs[1] : nullptr;
  // The length comes first so that a right channel allocated by SetStereo already has the grown
  // capacity. The copies come last, because a change of format clears the samples.
  SetLength(count);
  SetStereo(right != nullptr);
  const int32_t n = ValidLength();
  if (n <= 0) return;
  if (left)
    MoveSamples(channelTable_[0], left, n);
  else
    std::fill_n(channelTable_[0], n, 0.0f);
  if (stereo_) MoveSamples(channelTable_[1], right, n);
}

// A mono buffer goes to both outputs, and a null output is skipped. Host samples beyond the
// shorter of count and the valid length stay untouched, even when replacing.
void tSmartBuffer::WriteHostOutputs(float* const* outputs, bool replacing, int32_t count) const {
  if (!outputs) return;
  const int32_t n = std::min(count, ValidLength());
  if (n <= 0) return;
  const float* left = channelTable_[0];
  const float* right = stereo_ ? channelTable_[1] : channelTable_[0];
  float* outLeft = outputs[0];
  float* outRight = outputs[1];
  if (replacing) {
    if (outLeft) MoveSamples(outLeft, left, n);
    if (outRight) MoveSamples(outRight, right, n);
    return;
  }
  if (outLeft)
    for (int32_t i = 0; i < n; ++i) outLeft[i] += left[i];
  if (outRight)
    for (int32_t i = 0; i < n; ++i) outRight[i] += right[i];
}

void tSmartBuffer::RefreshChannelTable() {
  channelTable_[0] = storage_[0].get();
  channelTable_[1] = stereo_ ? storage_[1].get() : nullptr;
}

}  // namespace quellar
