// The PacketQueue shared by the TouchReader thread and the GUI thread, and the TouchReader
// itself.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/lift_seen.h"
#include "platform/base/types.h"
#include "touch/live_wake.h"
#include "touch/touch_types.h"

constexpr std::uint32_t kPacketQueueBound = 4096;

// One packet as it waits: its contacts, when the reader took it from "TouchInput"
// (plat::DisplayClockUs) and the number of its message (the queue's count of messages
// read, 32 bits and wrapping).
struct QueuedPacket {
  TouchPacket packet;
  std::uint64_t readUs;
  std::uint32_t sequence;
};

// Whether message number `sequence` is `wanted` or later, across the wrap of the count.
constexpr bool SequenceReached(std::uint32_t sequence, std::uint32_t wanted) {
  return static_cast<std::int32_t>(sequence - wanted) >= 0;
}

// A first-in first-out ring of at most kPacketQueueBound packets, all of them made at
// construction: appending and taking copy, nothing allocates. When the ring is full the
// oldest packet makes room for the newest, and the loss is counted. Append, Front and
// PopFront need the lock held (Lock()); the counts can be read from any thread.
class PacketQueue {
 public:
  PacketQueue();
  PacketQueue(const PacketQueue&) = delete;
  PacketQueue& operator=(const PacketQueue&) = delete;

  using Guard = std::lock_guard<std::mutex>;
  std::mutex& Lock() { return mutex_; }

  // Appends the packet of `count` points (at most kMaxTouchPoints; the records behind
  // them stay zero) read at `readUs` from message `sequence`.
  void Append(const TouchPoint* points, std::uint32_t count, std::uint64_t readUs,
              std::uint32_t sequence = 0);
  // Waits, at most `timeoutMs`, until the packet of message `sequence` has been appended
  // (it may have been drained since). True when it has; false after the time-out, for a
  // message that never came. The caller does not hold the lock.
  bool WaitForSequence(std::uint32_t sequence, std::uint32_t timeoutMs);
  // Whether a WaitForSequence is waiting now (tests).
  bool Waiting() const { return waiting_.load(std::memory_order_acquire); }
  // The oldest packet, or null when the queue is empty.
  const QueuedPacket* Front() const;
  void PopFront();
  // Empties the queue, under the lock.
  void Discard();

  std::uint32_t Count() const { return count_.load(std::memory_order_relaxed); }
  // Packets lost: the queue was full. Unsigned: wraps after 2^32.
  std::uint32_t Dropped() const { return dropped_.load(std::memory_order_relaxed); }
  // Counts one lost packet; says so on the debug output once per thousand.
  void CountDrop();
  // Writes the whole count of lost packets to the debug output when it changed since it
  // was last written (at each END, and when the TouchReader ends).
  void ReportDrops();
  // Starts the loss count at `dropped` (tests).
  void SetDropped(std::uint32_t dropped) { dropped_.store(dropped, std::memory_order_relaxed); }

 private:
  std::mutex mutex_;
  std::condition_variable appended_;
  std::uint32_t lastSequence_ = 0;  // of the last packet appended
  bool anyAppended_ = false;
  std::atomic<bool> waiting_{false};
  std::unique_ptr<QueuedPacket[]> ring_;
  std::uint32_t head_ = 0;  // index of the oldest packet
  std::atomic<std::uint32_t> count_{0};
  std::atomic<std::uint32_t> dropped_{0};
  std::atomic<std::uint32_t> dropsReported_{0};  // the count last written
};

// Empties `queue`, unless the live view is on: its packets are then its own to drain and
// stay queued.
void DiscardPackets(PacketQueue& queue, const LiveWake& wake);

// What the TouchReader thread works with: the read side of "TouchInput", the event that
// ends it, the queue it fills, the flag it raises at a lift and the live view it wakes.
struct TouchReaderContext {
  plat::Handle touchQueue;
  plat::Handle stopEvent;
  PacketQueue* packets;
  LiftSeen* liftSeen;
  LiveWake* wake;
};

// The reader thread (`context` is a TouchReaderContext): drops what waited in "TouchInput"
// before it started, then appends one packet per queue message (empty for a message that
// is not whole TouchPoints) until the stop event is set or the wait fails, and reports the
// lost packets on the way out. Each packet carries its read time and the number of its
// message, and wakes the live view (when on). Returns 0.
std::uint32_t TouchReader(void* context);
