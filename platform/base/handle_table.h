// A table of objects behind 32-bit handles, one per family. The top 8 bits of a handle
// are the family's tag, so a window handle is never taken for a brush; the low 24 bits
// index a slot, and a slot is reused only after every other free one (so a stale handle
// is caught for a long time). Thread-safe.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/types.h"

namespace plat {

template <typename T>
class HandleTable {
 public:
  explicit HandleTable(std::uint8_t tag) : tag_(tag) {}

  Handle Add(std::shared_ptr<T> object) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::uint32_t index;
    if (free_head_ < free_.size()) {
      index = free_[free_head_++];
      if (free_head_ > 1024 && free_head_ * 2 > free_.size()) {
        free_.erase(free_.begin(), free_.begin() + static_cast<std::ptrdiff_t>(free_head_));
        free_head_ = 0;
      }
    } else {
      if (slots_.size() >= 0xFFFFFF) return kNoHandle;
      slots_.emplace_back();
      index = static_cast<std::uint32_t>(slots_.size());  // slot 0 is never used
    }
    slots_[index - 1] = std::move(object);
    return (static_cast<Handle>(tag_) << 24) | index;
  }

  std::shared_ptr<T> Get(Handle h) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::uint32_t index = Index(h);
    if (index == 0) return nullptr;
    return slots_[index - 1];
  }

  // Removes and returns the object (null when the handle is unknown).
  std::shared_ptr<T> Remove(Handle h) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::uint32_t index = Index(h);
    if (index == 0 || !slots_[index - 1]) return nullptr;
    std::shared_ptr<T> object = std::move(slots_[index - 1]);
    slots_[index - 1].reset();
    free_.push_back(index);
    return object;
  }

  template <typename F>
  void ForEach(F&& f) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::size_t i = 0; i < slots_.size(); ++i)
      if (slots_[i]) f((static_cast<Handle>(tag_) << 24) | static_cast<Handle>(i + 1), *slots_[i]);
  }

  bool Owns(Handle h) const { return (h >> 24) == tag_ && (h & 0xFFFFFF) != 0; }

 private:
  std::uint32_t Index(Handle h) const {
    if ((h >> 24) != tag_) return 0;
    std::uint32_t index = h & 0xFFFFFF;
    if (index == 0 || index > slots_.size()) return 0;
    return index;
  }

  std::uint8_t tag_;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<T>> slots_;
  std::vector<std::uint32_t> free_;
  std::size_t free_head_ = 0;
};

// Family tags, so handles of different families never collide.
enum HandleTag : std::uint8_t {
  kTagWindow = 0x10,
  kTagDc = 0x20,
  kTagGdi = 0x30,
  kTagKernel = 0x40,  // events, threads, queues: everything waitable
  kTagRegistry = 0x50,
  kTagModule = 0x60,
  kTagGesture = 0x70,
};

}  // namespace plat
