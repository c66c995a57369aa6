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
constexpr std::uint32_t kRingVersion = 1;
constexpr std::size_t kRingHeaderSize = 128;
constexpr std::uint64_t kMaxRingBytes = 64ull << 20;  // refuse queues larger than this

struct RingHeader {
  std::uint32_t magic;  // written last by the creator
  std::uint32_t version;
  std::uint32_t capacity;
  std::uint32_t maxMessage;
  std::uint32_t slotSize;
  std::uint32_t reserved;
  std::uint64_t totalSize;
  pthread_mutex_t mutex;  // robust, process-shared; guards everything below and the slots
  std::atomic<std::uint32_t> head;
  std::atomic<std::uint32_t> tail;
  std::atomic<std::uint32_t> freed;     // futex word: bumped whenever a slot is freed
  std::atomic<std::uint32_t> waiters;   // writers asleep on `freed` and not yet woken
  std::atomic<std::uint32_t> bellRung;  // 1 while the doorbell holds its byte
};
static_assert(sizeof(RingHeader) <= kRingHeaderSize);
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

struct SlotHeader {
  std::uint32_t length;
  std::uint32_t stamp;
};
static_assert(sizeof(SlotHeader) == 8);

}  // namespace plat
