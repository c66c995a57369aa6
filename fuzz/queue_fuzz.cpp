// The checks of a queue's mapped file, which any process of the user can write: the
// header check, the repair after a dead holder and the reads of every message it keeps.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/queue/ring_check.h"
#include "platform/queue/ring_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > plat::kMaxRingBytes) return 0;
  // Aligned like a mapping.
  std::vector<std::uint64_t> memory(size / 8 + 1);
  std::memcpy(memory.data(), data, size);
  plat::RingGeometry geometry;
  if (!plat::CheckRingHeader(memory.data(), size, &geometry)) return 0;
  std::uint32_t kept = plat::RepairRing(memory.data(), geometry);
  auto* header = reinterpret_cast<plat::RingHeader*>(memory.data());
  std::uint32_t head = header->head.load();
  if (header->tail.load() - head != kept || kept > geometry.capacity) __builtin_trap();
  std::vector<unsigned char> buffer(geometry.maxMessage);
  for (std::uint32_t i = 0; i < kept; ++i) {
    std::uint32_t length = 0;
    // Half the buffer for odd messages, so the too-small path runs as well.
    std::uint32_t room = i % 2 ? geometry.maxMessage / 2 : geometry.maxMessage;
    plat::SlotStatus status =
        plat::ReadSlot(memory.data(), geometry, head + i, buffer.data(), room, &length);
    if (status == plat::SlotStatus::kDamaged) __builtin_trap();  // repair kept only good ones
    if (length > geometry.maxMessage) __builtin_trap();
  }
  return 0;
}
