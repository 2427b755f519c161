// Host-side audio buffers for driving a plug-in: any number of channels, each with
// guard words on both sides of the block in use, and a sentinel for samples a
// replacing call should have written. Capacity is fixed at construction; nothing is
// allocated afterwards, so a host's audio thread may use one freely.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace qhost {

class tGuardedChannels {
 public:
  static constexpr int kGuard = 64;                    // floats on each side of a block
  static constexpr uint32_t kGuardBits = 0x7FB1A5EDu;  // signalling NaN, never a result
  static constexpr uint32_t kSentinelBits = 0x7FA0CAFEu;

  tGuardedChannels(int channels, int capacity)
      : channels_(channels < 0 ? 0 : channels), capacity_(capacity < 0 ? 0 : capacity) {
    data_.resize(static_cast<size_t>(channels_) * Stride());
    ptrs_.resize(static_cast<size_t>(channels_) + 1, nullptr);
    for (int c = 0; c < channels_; ++c) ptrs_[static_cast<size_t>(c)] = Base(c) + kGuard;
    for (int c = 0; c < channels_; ++c)
      for (size_t i = 0; i < Stride(); ++i) SetBits(Base(c) + i, kGuardBits);
    SetFrames(capacity_);
  }

  int ChannelCount() const { return channels_; }
  int Capacity() const { return capacity_; }
  int Frames() const { return frames_; }
  float** Channels() { return ptrs_.data(); }
  float* operator[](int ch) { return ptrs_[static_cast<size_t>(ch)]; }
  const float* operator[](int ch) const { return ptrs_[static_cast<size_t>(ch)]; }

  // Makes the first `frames` samples the block in use (clamped to the capacity) and puts
  // guard words right behind it. The samples themselves are left as they are.
  void SetFrames(int frames) {
    frames_ = frames < 0 ? 0 : (frames > capacity_ ? capacity_ : frames);
    for (int c = 0; c < channels_; ++c)
      for (int i = 0; i < kGuard; ++i) SetBits(ptrs_[static_cast<size_t>(c)] + frames_ + i, kGuardBits);
  }

  void Fill(float value) {
    for (int c = 0; c < channels_; ++c)
      for (int i = 0; i < frames_; ++i) ptrs_[static_cast<size_t>(c)][i] = value;
  }
  void FillSentinel() {
    for (int c = 0; c < channels_; ++c)
      for (int i = 0; i < frames_; ++i) SetBits(ptrs_[static_cast<size_t>(c)] + i, kSentinelBits);
  }

  // Guard words changed in front of or behind the block in use (all channels).
  int GuardDamage() const {
    int damaged = 0;
    for (int c = 0; c < channels_; ++c) {
      const float* p = ptrs_[static_cast<size_t>(c)];
      for (int i = 0; i < kGuard; ++i) {
        damaged += Bits(p - kGuard + i) != kGuardBits;
        damaged += Bits(p + frames_ + i) != kGuardBits;
      }
    }
    return damaged;
  }
  // Samples of the block still holding the sentinel (all channels).
  int SentinelCount() const {
    int n = 0;
    for (int c = 0; c < channels_; ++c)
      for (int i = 0; i < frames_; ++i) n += Bits(ptrs_[static_cast<size_t>(c)] + i) == kSentinelBits;
    return n;
  }
  static bool IsSentinel(float v) { return Bits(&v) == kSentinelBits; }

 private:
  size_t Stride() const { return static_cast<size_t>(capacity_) + 2 * kGuard; }
  float* Base(int c) { return data_.data() + static_cast<size_t>(c) * Stride(); }
  static uint32_t Bits(const float* p) {
    uint32_t b;
    std::memcpy(&b, p, sizeof b);
    return b;
  }
  static void SetBits(float* p, uint32_t b) { std::memcpy(p, &b, sizeof b); }

  int channels_;
  int capacity_;
  int frames_ = 0;
  std::vector<float> data_;
  std::vector<float*> ptrs_;  // one more than channels: a null after the last
};

}  // namespace qhost
