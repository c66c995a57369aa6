// The PacketQueue: a locked first-in first-out list of TouchPackets with a sentinel node,
// filled by the TouchReader thread from "TouchInput" and emptied on the GUI thread.
#include "touch/packet_queue.h"

#include <cstring>

#include "core/app_state.h"
#include "core/lift_seen.h"
#include "platform/base/debug.h"
#include "platform/base/error.h"
#include "platform/base/memory.h"
#include "platform/kernel/kernel.h"
#include "platform/queue/message_queue.h"
#include "platform/window/refresh.h"
#include "touch/live_wake.h"

PacketQueueRecord PacketQueue{};

namespace {

constexpr std::uint32_t kDropsPerReport = 1000;
constexpr char16_t kDropsLine[] = u"TouchReader: %u raw touch packets dropped so far\n";

// The count last written, so that each figure is written once.
std::atomic<std::uint32_t> dropsReported{0};

// Creates the empty list and its lock before the entry runs, and frees what is left and
// the lock at exit (packets too, so leak checkers see a clean end).
struct PacketQueueLifetime {
  PacketQueueLifetime() {
    PacketQueue.sentinel.next = &PacketQueue.sentinel;
    PacketQueue.sentinel.previous = &PacketQueue.sentinel;
    PacketQueue.sentinel.packet = nullptr;
    PacketQueue.count.store(0, std::memory_order_relaxed);
    PacketQueue.dropped.store(0, std::memory_order_relaxed);
    plat::InitializeCriticalSection(&PacketQueue.lock);
  }
  ~PacketQueueLifetime() {
    PacketNode* node = PacketQueue.sentinel.next;
    while (node != &PacketQueue.sentinel) {
      PacketNode* next = node->next;
      plat::LocalFree(node->packet);
      plat::LocalFree(node);
      node = next;
    }
    PacketQueue.sentinel.next = &PacketQueue.sentinel;
    PacketQueue.sentinel.previous = &PacketQueue.sentinel;
    PacketQueue.count.store(0, std::memory_order_relaxed);
    plat::DeleteCriticalSection(&PacketQueue.lock);
  }
};
PacketQueueLifetime packetQueueLifetime;

// Counts one lost packet (queue full or no memory); says so once per thousand.
void CountDrop() {
  // Unsigned: wraps after 2^32 drops.
  const std::uint32_t dropped = PacketQueue.dropped.fetch_add(1, std::memory_order_relaxed) + 1;
  if (dropped % kDropsPerReport == 0) {
    dropsReported.store(dropped, std::memory_order_relaxed);
    plat::DebugPrintf(kDropsLine, dropped);
  }
}

// Builds one packet from a queue message and appends it; the caller holds the lock.
void AppendPacket(const unsigned char* data, std::uint32_t count, std::uint64_t readUs) {
  // The lift-seen flag follows every message, also one whose packet is lost below.
  const TouchPoint* points = reinterpret_cast<const TouchPoint*>(data);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (points[i].dwFlags & kTouchFlagUp) LiftSeenFlag.store(1, std::memory_order_relaxed);
  }
  auto* packet =
      static_cast<TouchPacket*>(plat::LocalAlloc(plat::kMemZeroInit, sizeof(TouchPacket)));
  if (!packet) {
    CountDrop();
    return;
  }
  packet->count = count;
  std::memcpy(packet->records, data, count * sizeof(TouchPoint));
  PushBackPacket(packet, readUs);
}

}  // namespace

bool PushBackPacket(TouchPacket* packet, std::uint64_t readUs) {
  auto* node = static_cast<PacketNode*>(plat::LocalAlloc(plat::kMemZeroInit, sizeof(PacketNode)));
  if (!node) {
    plat::LocalFree(packet);
    CountDrop();
    return false;
  }
  if (PacketQueue.count.load(std::memory_order_relaxed) >= kPacketQueueBound) {
    plat::LocalFree(PopFrontPacket());
    CountDrop();
  }
  PacketNode* last = PacketQueue.sentinel.previous;
  node->packet = packet;
  node->readUs = readUs;
  node->next = &PacketQueue.sentinel;
  node->previous = last;
  last->next = node;
  PacketQueue.sentinel.previous = node;
  PacketQueue.count.fetch_add(1, std::memory_order_relaxed);
  return true;
}

TouchPacket* PopFrontPacket(std::uint64_t* readUs) {
  PacketNode* front = PacketQueue.sentinel.next;
  if (front == &PacketQueue.sentinel) return nullptr;
  TouchPacket* packet = front->packet;
  if (readUs) *readUs = front->readUs;
  front->next->previous = &PacketQueue.sentinel;
  PacketQueue.sentinel.next = front->next;
  plat::LocalFree(front);
  PacketQueue.count.fetch_sub(1, std::memory_order_relaxed);
  return packet;
}

void DiscardPackets() {
  if (LiveContactsOn.load(std::memory_order_relaxed) != 0) return;
  plat::EnterCriticalSection(&PacketQueue.lock);
  while (PacketQueue.count.load(std::memory_order_relaxed) != 0) {
    plat::LocalFree(PopFrontPacket());
  }
  plat::LeaveCriticalSection(&PacketQueue.lock);
}

void ReportPacketDrops() {
  const std::uint32_t dropped = PacketQueue.dropped.load(std::memory_order_relaxed);
  if (dropsReported.exchange(dropped, std::memory_order_relaxed) != dropped)
    plat::DebugPrintf(kDropsLine, dropped);
}

std::uint32_t TouchReader(void*) {
  alignas(TouchPoint) unsigned char buffer[kTouchMessageMax];
  std::uint32_t bytesRead = 0;
  std::uint32_t flags = 0;

  // Contacts that were waiting before the thread started are never shown.
  while (plat::ReadMsgQueue(RawTouchQueue, buffer, sizeof buffer, &bytesRead, 0, &flags)) {
  }

  for (;;) {
    const plat::Handle handles[2] = {RawTouchQueue, StopEvent};
    if (plat::WaitForMultipleObjects(2, handles, false, plat::kInfinite) != plat::kWaitObject0) {
      ReportPacketDrops();
      return 0;
    }
    // Every message waiting is taken after a wake; the read that finds none ends the turn.
    // The message is read under the lock, so that once it has left "TouchInput" a drain
    // on the GUI thread finds its packet: a writer that waits for the queue to empty
    // before it sends the matching gesture sees the contacts drawn with that gesture.
    for (;;) {
      bytesRead = 0;
      plat::EnterCriticalSection(&PacketQueue.lock);
      const bool read =
          plat::ReadMsgQueue(RawTouchQueue, buffer, sizeof buffer, &bytesRead, 0, &flags);
      if (!read && plat::GetLastError() == plat::kErrorTimeout) {
        plat::LeaveCriticalSection(&PacketQueue.lock);
        break;
      }
      std::uint32_t count = 0;
      if (read && bytesRead <= sizeof buffer && bytesRead % sizeof(TouchPoint) == 0) {
        count = bytesRead / static_cast<std::uint32_t>(sizeof(TouchPoint));
      }
      AppendPacket(buffer, count, plat::DisplayClockUs());
      plat::LeaveCriticalSection(&PacketQueue.lock);
      WakeLiveView();
      // A queue that refuses every read (its file damaged) must not keep this loop busy.
      if (!read && plat::MsgQueueCount(RawTouchQueue) == 0) break;
    }
  }
}
