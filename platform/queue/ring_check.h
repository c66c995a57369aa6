// Checks and repairs of a queue's mapped file. The file is outside input (any process
// of the user can write it, and a holder may die half-way through a write), so nothing
// in it is used before it has been checked here. Plain functions over memory, so that a
// fuzz target can call them.
#pragma once
#include <cstddef>
#include <cstdint>

namespace plat {

struct RingGeometry {
  std::uint32_t capacity = 0;
  std::uint32_t maxMessage = 0;
  std::uint32_t slotSize = 0;
  std::uint64_t totalSize = 0;
};

// The geometry of a queue of `capacity` messages of up to `maxMessage` bytes; false when
// either is 0 or the file would exceed kMaxRingBytes.
bool RingGeometryFor(std::uint32_t capacity, std::uint32_t maxMessage, RingGeometry* geometry);

// Checks the header of a mapped file of `size` bytes (magic, version, a geometry that
// agrees with itself and with the size) and returns its geometry. Never touches the
// mutex.
bool CheckRingHeader(const void* mapping, std::size_t size, RingGeometry* geometry);

// Makes head, tail and the slots agree after a holder died with the lock held or the
// file was damaged: keeps the run of published messages, from head on, whose stamps
// and lengths are right, and drops the rest. Returns the messages kept. The mapping
// must have passed CheckRingHeader with `geometry`.
std::uint32_t RepairRing(void* mapping, const RingGeometry& geometry);

enum class SlotStatus { kOk, kTooSmall, kDamaged };
// Copies message number `seq` into `buffer` after checking its stamp and length.
// *length is the message's length (kOk, kTooSmall) or 0 (kDamaged).
SlotStatus ReadSlot(const void* mapping, const RingGeometry& geometry, std::uint32_t seq,
                    void* buffer, std::uint32_t size, std::uint32_t* length);
// Stores message number `seq` (size <= maxMessage) in its slot.
void WriteSlot(void* mapping, const RingGeometry& geometry, std::uint32_t seq, const void* data,
               std::uint32_t size);

}  // namespace plat
