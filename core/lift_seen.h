// The lift-seen flag: set by the TouchReader when a contact carries the UP flag, cleared
// on the GUI thread at every BEGIN and END; while set, highlights are drawn in red.
#pragma once
#include <atomic>
#include <cstdint>

class LiftSeen {
 public:
  void Set() { flag_.store(1, std::memory_order_relaxed); }
  void Clear() { flag_.store(0, std::memory_order_relaxed); }
  bool Seen() const { return flag_.load(std::memory_order_relaxed) != 0; }

 private:
  std::atomic<std::uint32_t> flag_{0};
};
