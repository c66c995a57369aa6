#include "platform/base/memory.h"

#include <cstdlib>

#include "platform/base/error.h"
#include "platform/base/fault.h"

namespace plat {

void* LocalAlloc(std::uint32_t flags, std::size_t bytes) {
  if (FaultHit(FaultOp::kAlloc)) {
    SetLastError(kErrorNotEnoughMemory);
    return nullptr;
  }
  // A zero-byte request still yields a distinct block that LocalFree accepts.
  std::size_t size = bytes == 0 ? 1 : bytes;
  void* block = (flags & kMemZeroInit) ? std::calloc(1, size) : std::malloc(size);
  if (!block) SetLastError(kErrorNotEnoughMemory);
  return block;
}

void* LocalFree(void* block) {
  std::free(block);
  return nullptr;
}

}  // namespace plat
