// Critical sections: a recursive mutex built in the caller's storage.
#include <mutex>
#include <new>

#include "platform/kernel/kernel.h"

namespace plat {

namespace {
// Without these checks the mutex could be built past the end of the storage or misaligned.
static_assert(sizeof(std::recursive_mutex) <= sizeof(CriticalSection::storage));
static_assert(alignof(std::recursive_mutex) <= alignof(CriticalSection));

std::recursive_mutex* MutexOf(CriticalSection* cs) {
  return std::launder(reinterpret_cast<std::recursive_mutex*>(cs->storage));
}
}  // namespace

// Must run before the first enter, because locking needs a constructed mutex.
void InitializeCriticalSection(CriticalSection* cs) {
  new (cs->storage) std::recursive_mutex();
}
void EnterCriticalSection(CriticalSection* cs) {
  MutexOf(cs)->lock();
}
void LeaveCriticalSection(CriticalSection* cs) {
  MutexOf(cs)->unlock();
}
// Ends the mutex but frees no memory; no thread may still hold it.
void DeleteCriticalSection(CriticalSection* cs) {
  MutexOf(cs)->~recursive_mutex();
}

}  // namespace plat
