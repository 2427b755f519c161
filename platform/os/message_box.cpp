/*
 * Records messages instead of displaying them: a count and a pointer to the latest text, each
 * atomic on its own.
 */
#include "platform/os/message_box.h"

#include <atomic>
#include <cstring>

namespace quellar::os {

namespace {
std::atomic<long> gCount{0};
std::atomic<const char*> gLast{nullptr};  // messages are string literals or static texts
}  // namespace

void ShowMessage(const char* text) {
  gLast.store(text, std::memory_order_relaxed);
  gCount.fetch_add(1, std::memory_order_relaxed);
}

long MessageCount() { return gCount.load(std::memory_order_relaxed); }

void LastMessage(char* buf, size_t size) {
  if (!buf || size == 0) return;
  const char* text = gLast.load(std::memory_order_relaxed);
  if (!text) text = "";
  // strncpy adds no terminator when the text fills the room, so the next line does: size 4 turns
  // "hello" into "hel".
  std::strncpy(buf, text, size - 1);
  buf[size - 1] = 0;
}

}  // namespace quellar::os
