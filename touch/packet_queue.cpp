// The PacketQueue: a locked ring of TouchPackets, filled by the TouchReader thread from
// "TouchInput" and emptied on the GUI thread.
#include "touch/packet_queue.h"

#include <chrono>
#include <cstring>

#include "platform/base/debug.h"
#include "platform/base/error.h"
#include "platform/kernel/kernel.h"
#include "platform/queue/message_queue.h"
#include "platform/window/refresh.h"

namespace {

constexpr std::uint32_t kDropsPerReport = 1000;
constexpr char16_t kDropsLine[] = u"TouchReader: %u raw touch packets dropped so far\n";

}  // namespace

PacketQueue::PacketQueue() : ring_(new QueuedPacket[kPacketQueueBound]) {}

void PacketQueue::Append(const TouchPoint* points, std::uint32_t count, std::uint64_t readUs,
                         std::uint32_t sequence) {
  if (Count() >= kPacketQueueBound) {
    PopFront();
    CountDrop();
  }
  const std::uint32_t stored = count <= kMaxTouchPoints ? count : kMaxTouchPoints;
  QueuedPacket& slot = ring_[(head_ + Count()) % kPacketQueueBound];
  slot.packet.count = stored;
  if (stored != 0) std::memcpy(slot.packet.records, points, stored * sizeof(TouchPoint));
  std::memset(slot.packet.records + stored, 0, (kMaxTouchPoints - stored) * sizeof(TouchPoint));
  slot.readUs = readUs;
  slot.sequence = sequence;
  count_.fetch_add(1, std::memory_order_relaxed);
  lastSequence_ = sequence;
  anyAppended_ = true;
  if (waiting_.load(std::memory_order_acquire)) appended_.notify_all();
}

bool PacketQueue::WaitForSequence(std::uint32_t sequence, std::uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto reached = [&] { return anyAppended_ && SequenceReached(lastSequence_, sequence); };
  if (reached()) return true;
  waiting_.store(true, std::memory_order_release);
  const bool arrived = appended_.wait_for(lock, std::chrono::milliseconds(timeoutMs), reached);
  waiting_.store(false, std::memory_order_release);
  return arrived;
}

const QueuedPacket* PacketQueue::Front() const {
  return Count() == 0 ? nullptr : &ring_[head_];
}

void PacketQueue::PopFront() {
  if (Count() == 0) return;
  head_ = (head_ + 1) % kPacketQueueBound;
  count_.fetch_sub(1, std::memory_order_relaxed);
}

void PacketQueue::Discard() {
  const Guard guard(mutex_);
  head_ = 0;
  count_.store(0, std::memory_order_relaxed);
}

void PacketQueue::CountDrop() {
  const std::uint32_t dropped = dropped_.fetch_add(1, std::memory_order_relaxed) + 1;
  if (dropped % kDropsPerReport == 0) {
    dropsReported_.store(dropped, std::memory_order_relaxed);
    plat::DebugPrintf(kDropsLine, dropped);
  }
}

void PacketQueue::ReportDrops() {
  const std::uint32_t dropped = Dropped();
  if (dropsReported_.exchange(dropped, std::memory_order_relaxed) != dropped)
    plat::DebugPrintf(kDropsLine, dropped);
}

void DiscardPackets(PacketQueue& queue, const LiveWake& wake) {
  if (!wake.On()) queue.Discard();
}

std::uint32_t TouchReader(void* parameter) {
  const TouchReaderContext& context = *static_cast<const TouchReaderContext*>(parameter);
  PacketQueue& packets = *context.packets;
  alignas(TouchPoint) unsigned char buffer[kTouchMessageMax];
  std::uint32_t bytesRead = 0;
  std::uint32_t flags = 0;

  // Contacts that were waiting before the thread started are never shown.
  while (plat::ReadMsgQueue(context.touchQueue, buffer, sizeof buffer, &bytesRead, 0, &flags)) {
  }

  for (;;) {
    const plat::Handle handles[2] = {context.touchQueue, context.stopEvent};
    if (plat::WaitForMultipleObjects(2, handles, false, plat::kInfinite) != plat::kWaitObject0) {
      packets.ReportDrops();
      return 0;
    }
    // Every message waiting is taken after a wake; the read that finds none ends the turn.
    // The message is read under the lock, so that once it has left "TouchInput" a drain
    // on the GUI thread finds its packet.
    for (;;) {
      bytesRead = 0;
      bool read;
      {
        const PacketQueue::Guard guard(packets.Lock());
        read = plat::ReadMsgQueue(context.touchQueue, buffer, sizeof buffer, &bytesRead, 0, &flags);
        if (!read && plat::GetLastError() == plat::kErrorTimeout) break;
        std::uint32_t count = 0;
        if (read && bytesRead <= sizeof buffer && bytesRead % sizeof(TouchPoint) == 0) {
          count = bytesRead / static_cast<std::uint32_t>(sizeof(TouchPoint));
        }
        // The lift-seen flag follows every message, also one whose packet is lost later.
        const auto* points = reinterpret_cast<const TouchPoint*>(buffer);
        for (std::uint32_t i = 0; i < count; ++i) {
          if (points[i].dwFlags & kTouchFlagUp) context.liftSeen->Set();
        }
        // Right after the read, the queue's read count is the number of this message.
        packets.Append(points, count, plat::DisplayClockUs(),
                       plat::MsgQueueReadCount(context.touchQueue));
      }
      context.wake->Wake();
      // A queue that refuses every read (its file damaged) must not keep this loop busy.
      if (!read && plat::MsgQueueCount(context.touchQueue) == 0) break;
    }
  }
}
