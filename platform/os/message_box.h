// Stand-in for a modal message box. A plug-in must never block its host's audio
// thread, so messages are only recorded (last text and a count); the editor or a
// test may read them. Safe from any thread, allocation-free.
#pragma once

#include <cstddef>

namespace quellar::os {

void ShowMessage(const char* text);
// Number of messages shown since load, and the last one (copied into buf).
long MessageCount();
void LastMessage(char* buf, size_t size);

}  // namespace quellar::os
