// tSmartBuffer: a mono or stereo buffer of 32-bit float samples with a capacity
// (samples allocated per channel) and a valid length, and the clipping copy
// LoadFrom. Every sample buffer of the engine is one of these.
//
// Contract:
// - 0 <= Length <= Capacity after every operation except FreeData, which leaves
//   Length as it was (readers then treat the buffer as empty).
// - Storage only grows (SetCapacity with a larger value), discards the old
//   samples and starts at zero; nothing else allocates or zeroes (except Clear).
// - ChannelTable() equals (Data(0), Data(1)): the host's layout, an array of two
//   channel pointers. Data(1) is null for a mono buffer, both are null when
//   Capacity is 0.
// - LoadFrom copies overlap-safe (as if through a temporary) and clips every
//   position and count to what both buffers hold. A negative position makes it
//   return false before anything changes; otherwise it returns true. It never
//   throws or allocates.
// - Nothing here locks; only SetCapacity/SetLength/SetStereo/AssignFormat/Create
//   can allocate, and only when the capacity grows or a buffer gets its first
//   right channel.
#pragma once

#include <cstdint>
#include <memory>

namespace quellar {

class tSmartBuffer {
 public:
  tSmartBuffer() = default;  // mono, no storage
  tSmartBuffer(bool stereo, int32_t capacity);
  ~tSmartBuffer() = default;
  tSmartBuffer(const tSmartBuffer&) = delete;
  tSmartBuffer& operator=(const tSmartBuffer&) = delete;

  // Frees any storage, sets Stereo, Length 0, then SetCapacity(capacity).
  void Create(bool stereo, int32_t capacity);
  // Frees the storage (Capacity 0, data pointers null); Length is kept.
  void FreeData();
  // Grows the storage to n zeroed samples per channel when n > Capacity, losing
  // the old samples; otherwise does nothing.
  void SetCapacity(int32_t n);
  // SetCapacity(n), then Length = n (a negative n gives 0).
  void SetLength(int32_t n);
  // Changing the channel count zeroes the samples (Length kept) and allocates
  // only when the buffer never had a right channel: a mono buffer keeps that
  // storage for a switch back. Setting the current value does nothing.
  void SetStereo(bool flag);
  // Takes the channel count, at least the capacity and the length of source;
  // copies no samples.
  void AssignFormat(const tSmartBuffer& source);
  // Zeroes the first Length samples of each channel.
  void Clear();
  // Copies up to aCount samples per channel from aSource at aFromPos to this
  // buffer at aToPos. Reads never pass aSource's Length; writes never pass this
  // buffer's Length (aExtend false) or Capacity (aExtend true, and Length then
  // becomes the end of the copied stretch). A mono source feeds both channels of
  // a stereo buffer; a mono buffer takes channel 0 of a stereo source.
  // Returns false, changing nothing, when aFromPos or aToPos is negative; true
  // otherwise, also when clipping leaves nothing to copy.
  bool LoadFrom(const tSmartBuffer& aSource, int32_t aFromPos, int32_t aCount, int32_t aToPos, bool aExtend);
  // Copies count samples from the host's channel arrays: Length = count, stereo
  // exactly when inputs[1] is not null. A null inputs or inputs[0] reads as
  // silence.
  void ReadHostInputs(const float* const* inputs, int32_t count);
  // Copies (replacing) or adds (accumulating) min(count, Length) samples to the
  // host's channel arrays; a null outputs[1] is skipped, a mono buffer feeds both.
  void WriteHostOutputs(float* const* outputs, bool replacing, int32_t count) const;

  bool Stereo() const { return stereo_; }
  int32_t Capacity() const { return capacity_; }
  int32_t Length() const { return length_; }
  float* Data(int channel) { return channelTable_[channel]; }
  const float* Data(int channel) const { return channelTable_[channel]; }
  float* const* ChannelTable() { return channelTable_; }
  const float* const* ChannelTable() const { return channelTable_; }

 private:
  // Samples that may be read: Length, bounded by the storage actually present.
  int32_t ValidLength() const { return length_ < capacity_ ? length_ : capacity_; }
  void RefreshChannelTable();

  bool stereo_ = false;
  int32_t capacity_ = 0;
  std::unique_ptr<float[]> storage_[2];
  int32_t length_ = 0;
  float* channelTable_[2] = {nullptr, nullptr};
};

}  // namespace quellar
