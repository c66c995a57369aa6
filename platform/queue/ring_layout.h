// The layout of a named queue's mapped file: a header, then `capacity` slots of
// `slotSize` bytes, each a SlotHeader followed by up to `maxMessage` bytes of data.
// head and tail count messages read and written (32-bit, wrapping); message number n
// lives in slot n % capacity and carries n as its stamp.
#pragma once
#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace plat {

constexpr std::uint32_t kRingMagic = 0x5156524F;  // "ORVQ"
constexpr std::uint32_t kRingVersion = 2;
constexpr std::size_t kCacheLine = 64;
constexpr std::size_t kRingHeaderSize = 4 * kCacheLine;
constexpr std::uint64_t kMaxRingBytes = 64ull << 20;  // refuse queues larger than this

// Each side writes its own cache line: the writers the lock's line, the readers head's,
// so that a reader polling head and tail does not slow the lock's holder, nor the other
// way round.
struct RingHeader {
  // Fixed once made (and `cut`, set once).
  std::uint32_t magic;  // written last by the creator
  std::uint32_t version;
  std::uint32_t capacity;
  std::uint32_t maxMessage;
  std::uint32_t slotSize;
  std::uint32_t reserved;
  std::uint64_t totalSize;
  // 1 once a holder found the file cut short under an access: every handle refuses then,
  // not only the one that touched a lost page (a reader takes no lock, so it would not
  // otherwise come near the writers' fault).
  std::atomic<std::uint32_t> cut;
  std::uint32_t pad0[7];
  // Robust, process-shared; serialises the writers (tail, the free slots, the bell) and
  // repairs. Readers do not take it to read: they own head.
  pthread_mutex_t mutex;
  std::atomic<std::uint32_t> bellRung;  // 1 while the doorbell holds its byte
  std::uint32_t pad1[(kCacheLine - sizeof(pthread_mutex_t) - 4) / 4];
  std::atomic<std::uint32_t> head;     // moved by readers only; futex word of full waits
  std::atomic<std::uint32_t> waiters;  // writers asleep on `head` and not yet woken
  std::uint32_t pad2[14];
  std::atomic<std::uint32_t> tail;  // moved by the lock's holder only
  std::uint32_t pad3[15];
};
static_assert(offsetof(RingHeader, mutex) == kCacheLine);
static_assert(offsetof(RingHeader, head) == 2 * kCacheLine);
static_assert(offsetof(RingHeader, tail) == 3 * kCacheLine);
static_assert(sizeof(RingHeader) == kRingHeaderSize);
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

struct SlotHeader {
  std::uint32_t length;
  std::uint32_t stamp;
};
static_assert(sizeof(SlotHeader) == 8);

}  // namespace plat
