// The replies of one connection of the message port, in the order of its requests. A
// reply that waits for the window holds a reserved place; replies to later requests
// queue behind it, so that a client reading replies in order always gets the right one.
// The places are fixed (a reply queue allocates only for a reply text that does not fit
// in a string's own buffer).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat::port {

class ReplyQueue {
 public:
  // Requests with replies not yet sent, at most: a connection is not read beyond it.
  static constexpr std::size_t kCapacity = 64;

  struct Reply {
    std::uint16_t type = 0;
    std::int32_t status = 0;
    bool ready = false;
    std::uint32_t reservedAt = 0;  // tick count of the reservation
    std::string text;
  };

  bool Empty() const { return count_ == 0; }
  bool Full() const { return count_ == kCapacity; }
  // Places reserved and not yet filled.
  std::size_t Waiting() const { return waiting_; }

  // Reserves the next place for a reply given later; returns its sequence number.
  // Only when not Full.
  std::uint32_t Reserve(std::uint16_t type, std::uint32_t nowTicks);
  // Queues a reply that is ready, behind the places before it. Only when not Full.
  void PushReady(std::uint16_t type, std::int32_t status, std::string_view text);
  // Fills the reserved place `sequence`. False when it is not waiting (never reserved,
  // filled already, or sent).
  bool Fill(std::uint32_t sequence, std::int32_t status, std::string_view text);
  // The oldest reply, when it is ready to be sent (else null); Pop removes it.
  const Reply* ReadyFront() const;
  void Pop();
  // The sequence number and reservation tick of the oldest place still waiting; false
  // when none waits.
  bool OldestWaiting(std::uint32_t* sequence, std::uint32_t* reservedAt) const;

 private:
  Reply& At(std::size_t i) { return slots_[(head_ + i) % kCapacity]; }
  const Reply& At(std::size_t i) const { return slots_[(head_ + i) % kCapacity]; }

  std::array<Reply, kCapacity> slots_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
  std::size_t waiting_ = 0;
  std::uint32_t headSequence_ = 0;  // sequence number of the reply at head_
};

}  // namespace plat::port
