/*
 * Keeps a Windows CRITICAL_SECTION inside the object's raw storage; the constructor initialises it
 * before anything can enter, and the destructor deletes it.
 */
#include <windows.h>

#include <new>

#include "platform/os/critical_section.h"

namespace quellar::os {

namespace {
static_assert(sizeof(CRITICAL_SECTION) <= tCriticalSection::kStorageSize &&
              alignof(CRITICAL_SECTION) <= tCriticalSection::kStorageAlign);

CRITICAL_SECTION* Native(unsigned char* storage) { return std::launder(reinterpret_cast<CRITICAL_SECTION*>(storage)); }
}  // namespace

tCriticalSection::tCriticalSection() { InitializeCriticalSection(new (storage_) CRITICAL_SECTION); }
tCriticalSection::~tCriticalSection() { DeleteCriticalSection(Native(storage_)); }
void tCriticalSection::Enter() { EnterCriticalSection(Native(storage_)); }
// Must be called by the thread that entered, once for each Enter, before another thread can get
// in.
void tCriticalSection::Leave() { LeaveCriticalSection(Native(storage_)); }

}  // namespace quellar::os
