/*
 * Computes where messages lie in a queue's mapping and decides which of them count as whole. Slot
 * positions and limits come from a RingGeometry, made from the caller's numbers or from a header
 * that CheckRingHeader accepted, not from the mapping again. WriteSlot stamps a slot with its
 * message number, and ReadSlot and RepairRing compare that stamp. No lock is taken here:
 * QueueObject holds the ring's mutex around reads, writes and repairs.
 */
#include "platform/queue/ring_check.h"

#include <cstring>

#include "platform/queue/ring_layout.h"

namespace plat {

namespace {
constexpr std::uint64_t kSlotAlign = 8;

// With capacity 4, message 6 lies in slot 2, where message 2 was before.
unsigned char* SlotAt(void* mapping, const RingGeometry& g, std::uint32_t seq) {
  return static_cast<unsigned char*>(mapping) + kRingHeaderSize +
         static_cast<std::size_t>(seq % g.capacity) * g.slotSize;
}
const unsigned char* SlotAt(const void* mapping, const RingGeometry& g, std::uint32_t seq) {
  return SlotAt(const_cast<void*>(mapping), g, seq);
}

SlotHeader LoadSlotHeader(const unsigned char* slot) {
  SlotHeader h;
  std::memcpy(&h, slot, sizeof h);  // once: the file may change under us
  return h;
}
}  // namespace

bool RingGeometryFor(std::uint32_t capacity, std::uint32_t maxMessage, RingGeometry* geometry) {
  if (capacity == 0 || maxMessage == 0) return false;
  // Rounded up to a multiple of 8 so that each slot header stays aligned: maxMessage 5 gives (8 +
  // 5 + 7) / 8 * 8 = 16.
  std::uint64_t slot =
      (sizeof(SlotHeader) + std::uint64_t{maxMessage} + kSlotAlign - 1) / kSlotAlign * kSlotAlign;
  std::uint64_t total = kRingHeaderSize + slot * capacity;
  if (total > kMaxRingBytes) return false;
  geometry->capacity = capacity;
  geometry->maxMessage = maxMessage;
  geometry->slotSize = static_cast<std::uint32_t>(slot);
  geometry->totalSize = total;
  return true;
}

bool CheckRingHeader(const void* mapping, std::size_t size, RingGeometry* geometry) {
  if (!mapping || size < kRingHeaderSize) return false;
  const auto* h = static_cast<const RingHeader*>(mapping);
  if (h->magic != kRingMagic || h->version != kRingVersion) return false;
  RingGeometry g;
  if (!RingGeometryFor(h->capacity, h->maxMessage, &g)) return false;
  // The stored sizes must equal those computed afresh, and the total the mapped size, so that no
  // slot reaches past the mapping.
  if (g.slotSize != h->slotSize || g.totalSize != h->totalSize || g.totalSize != size) return false;
  *geometry = g;
  return true;
}

std::uint32_t RepairRing(void* mapping, const RingGeometry& geometry) {
  auto* h = static_cast<RingHeader*>(mapping);
  std::uint32_t head = h->head.load(std::memory_order_relaxed);
  // Unsigned subtraction stays right when the counters wrap: head 0xFFFFFFFF and tail 1 give 2.
  std::uint32_t count = h->tail.load(std::memory_order_relaxed) - head;
  // More than the capacity means a counter is damaged: trust the stamps alone.
  std::uint32_t limit = count <= geometry.capacity ? count : geometry.capacity;
  std::uint32_t kept = 0;
  // Stops at the first bad slot, since the ring cannot hold a gap. With head 10, tail 13 and a
  // wrong stamp in message 12, two are kept and tail becomes 12.
  while (kept < limit) {
    std::uint32_t seq = head + kept;
    SlotHeader slot = LoadSlotHeader(SlotAt(mapping, geometry, seq));
    if (slot.stamp != seq || slot.length > geometry.maxMessage) break;
    ++kept;
  }
  h->tail.store(head + kept, std::memory_order_release);
  return kept;
}

SlotStatus ReadSlot(const void* mapping, const RingGeometry& geometry, std::uint32_t seq,
                    void* buffer, std::uint32_t size, std::uint32_t* length) {
  const unsigned char* slot = SlotAt(mapping, geometry, seq);
  SlotHeader header = LoadSlotHeader(slot);
  if (header.stamp != seq || header.length > geometry.maxMessage) {
    *length = 0;
    return SlotStatus::kDamaged;
  }
  *length = header.length;
  // The buffer is untouched, but *length already tells the size needed.
  if (header.length > size) return SlotStatus::kTooSmall;
  if (header.length > 0) std::memcpy(buffer, slot + sizeof(SlotHeader), header.length);
  return SlotStatus::kOk;
}

void WriteSlot(void* mapping, const RingGeometry& geometry, std::uint32_t seq, const void* data,
               std::uint32_t size) {
  unsigned char* slot = SlotAt(mapping, geometry, seq);
  // The stamp follows the data, so a writer that dies while copying leaves the slot's previous
  // stamp, which does not pass for `seq`.
  if (size > 0) std::memcpy(slot + sizeof(SlotHeader), data, size);
  SlotHeader header{size, seq};
  std::memcpy(slot, &header, sizeof header);
}

}  // namespace plat
