// The PacketQueue shared by the TouchReader thread and the GUI thread, the TouchReader
// itself and the discard of everything queued.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/kernel/kernel.h"
#include "touch/touch_types.h"

struct PacketNode {
  PacketNode* next;
  PacketNode* previous;
  TouchPacket* packet;
  std::uint64_t readUs;  // when the reader took it from "TouchInput" (plat::DisplayClockUs)
};

struct PacketQueueRecord {
  PacketNode sentinel;
  std::atomic<std::uint32_t> count;
  plat::CriticalSection lock;
  std::atomic<std::uint32_t> dropped;  // packets lost: the queue was full or memory short
};

constexpr std::uint32_t kPacketQueueBound = 4096;

extern PacketQueueRecord PacketQueue;

// Appends `packet` at the back; the caller holds the lock and hands the packet over. When
// the queue is full the oldest packet is freed first. False (the packet freed, the loss
// counted) when no list node can be had. `readUs` is the time it was read.
bool PushBackPacket(TouchPacket* packet, std::uint64_t readUs = 0);
// Unlinks and returns the front packet (the caller holds the lock and frees it), or null;
// *readUs (when given) receives its read time.
TouchPacket* PopFrontPacket(std::uint64_t* readUs = nullptr);
// Frees every queued packet, under the lock. With the live view on, the packets are its
// own to drain and stay queued.
void DiscardPackets();
// Writes the whole count of lost packets to the debug output when it changed since it was
// last written (at each END, and when the TouchReader ends).
void ReportPacketDrops();
// The reader thread: drops what waited in RawTouchQueue before it started, then appends
// one packet per queue message (empty for a message that is not whole TouchPoints) until
// StopEvent is set or the wait fails, and reports the lost packets on the way out. Each
// packet carries its read time and wakes the live view (when on).
// Returns 0.
std::uint32_t TouchReader(void* unused);
