/*
 * Keeps a std::recursive_mutex inside the object's raw storage, built by placement new and reached
 * through std::launder.
 */
#include <mutex>
#include <new>

#include "platform/os/critical_section.h"

namespace quellar::os {

namespace {
using tLock = std::recursive_mutex;
static_assert(sizeof(tLock) <= tCriticalSection::kStorageSize && alignof(tLock) <= tCriticalSection::kStorageAlign);
}  // namespace

tCriticalSection::tCriticalSection() { new (storage_) tLock(); }
// Raw bytes have no destructor of their own, so the mutex is destroyed by hand; no thread may
// still hold it.
tCriticalSection::~tCriticalSection() { std::launder(reinterpret_cast<tLock*>(storage_))->~tLock(); }
void tCriticalSection::Enter() { std::launder(reinterpret_cast<tLock*>(storage_))->lock(); }
void tCriticalSection::Leave() { std::launder(reinterpret_cast<tLock*>(storage_))->unlock(); }

}  // namespace quellar::os
