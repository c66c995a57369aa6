/*
 * Adds or subtracts one atomically on plain integers in the caller's storage and returns the new
 * value, with sequentially consistent ordering.
 */
#include <atomic>

#include "platform/kernel/kernel.h"

namespace plat {

std::uint32_t AtomicIncrement(std::uint32_t* value) {
  // Unsigned, so the count wraps at 2^32 like the platform's.
  return std::atomic_ref<std::uint32_t>(*value).fetch_add(1) + 1;
}
// A result of 0 reaches just the caller that took the count from 1.
std::uint32_t AtomicDecrement(std::uint32_t* value) {
  return std::atomic_ref<std::uint32_t>(*value).fetch_sub(1) - 1;
}
std::uintptr_t AtomicIncrementWord(std::uintptr_t* value) {
  return std::atomic_ref<std::uintptr_t>(*value).fetch_add(1) + 1;
}
std::uintptr_t AtomicDecrementWord(std::uintptr_t* value) {
  return std::atomic_ref<std::uintptr_t>(*value).fetch_sub(1) - 1;
}

}  // namespace plat
