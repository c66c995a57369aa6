// The process's local-memory heap: zero-filled blocks, freed by whoever receives them.
#pragma once
#include <cstddef>
#include <cstdint>

namespace plat {

constexpr std::uint32_t kMemZeroInit = 0x40;

// Returns a block of `bytes` bytes (zero-filled when `flags` has kMemZeroInit), or null
// when memory is short or the fault plan says so (FaultOp::kAlloc).
void* LocalAlloc(std::uint32_t flags, std::size_t bytes);
// Frees a block from LocalAlloc; null is ignored. Returns null, as callers expect.
void* LocalFree(void* block);

}  // namespace plat
