// Process-shared futex waits on a 32-bit word of a mapped file.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/kernel/deadline.h"

namespace plat {

// Sleeps while *word == expected, until woken or the deadline passes.
void FutexWaitUntil(std::atomic<std::uint32_t>* word, std::uint32_t expected,
                    const Deadline& deadline);
void FutexWakeAll(std::atomic<std::uint32_t>* word);

}  // namespace plat
