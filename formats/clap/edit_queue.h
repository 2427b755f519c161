// TEditQueue: the editor's edits on their way to the host, from the UI thread
// (one producer) to whichever call drains them: process on the audio thread, or
// the parameters' flush while not processing (one consumer at a time, as the
// host never runs those two at once). Lock-free, fixed size, nothing allocated.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace quellar::clap {

struct tEdit {
  enum tKind : uint8_t { Begin, Value, End } kind;
  int index;
  float value;  // stored (0 ... 1), for Value
};

class TEditQueue {
 public:
  // False when full (the edit is dropped: a host that drains nothing for 256
  // edits has stopped listening).
  bool Push(const tEdit& edit) {
    const uint32_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) == kSize) return false;
    ring_[tail % kSize] = edit;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }
  // The oldest edit, left in the queue until Drop (the host's list may be full).
  bool Peek(tEdit* edit) const {
    const uint32_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return false;
    *edit = ring_[head % kSize];
    return true;
  }
  void Drop() { head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }
  bool Empty() const {
    return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire);
  }

 private:
  static constexpr uint32_t kSize = 256;
  std::array<tEdit, kSize> ring_{};
  std::atomic<uint32_t> head_{0};
  std::atomic<uint32_t> tail_{0};
};

}  // namespace quellar::clap
