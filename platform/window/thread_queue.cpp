/*
 * Carries messages from posting threads to the thread that owns the queue, and wakes that thread
 * when it sleeps. Post and BeginWait use the same mutex, so a message is either seen before the
 * owner waits or posted with waiting_ set, which makes Post signal the eventfd. Each thread gets
 * its own queue on first use, and one queue can be named the GUI queue for other threads to reach.
 */
#include "platform/window/thread_queue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace plat {

bool MessageRing::Push(const Msg& msg) {
  if (count_ == slots_.size()) {
    if (count_ >= kMaxPostedMessages) return false;
    std::vector<Msg> grown;
    grown.reserve(slots_.empty() ? 64 : slots_.size() * 2);
    // The messages are unrolled in order from the oldest: with 64 slots and head_ = 3, slots 3 to
    // 63 come first, then 0 to 2, so head_ restarts at 0.
    for (std::size_t i = 0; i < count_; ++i) grown.push_back(slots_[(head_ + i) % slots_.size()]);
    // The vector's size is the ring's modulus, so the reserved room must become real slots.
    grown.resize(grown.capacity());
    slots_.swap(grown);
    head_ = 0;
  }
  slots_[(head_ + count_) % slots_.size()] = msg;
  ++count_;
  return true;
}

bool MessageRing::Pop(Msg* msg) {
  if (count_ == 0) return false;
  *msg = slots_[head_];
  head_ = (head_ + 1) % slots_.size();
  --count_;
  return true;
}

// Non-blocking, so that DrainWake returns at once when no wake is pending.
ThreadQueue::ThreadQueue() : wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

ThreadQueue::~ThreadQueue() {
  if (wakeFd_ >= 0) close(wakeFd_);
}

bool ThreadQueue::Post(const Msg& msg) {
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!posted_.Push(msg)) return false;
    wake = waiting_;
  }
  if (wake) Wake();
  return true;
}

void ThreadQueue::Wake() {
  if (wakeFd_ < 0) return;
  const std::uint64_t one = 1;
  // A full counter (never reached) still leaves the descriptor readable.
  if (write(wakeFd_, &one, sizeof one) < 0) return;
}

bool ThreadQueue::Take(Msg* msg) {
  std::lock_guard<std::mutex> lock(mutex_);
  return posted_.Pop(msg);
}

bool ThreadQueue::BeginWait() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!posted_.Empty()) return false;
  waiting_ = true;
  return true;
}

void ThreadQueue::EndWait() {
  std::lock_guard<std::mutex> lock(mutex_);
  waiting_ = false;
}

void ThreadQueue::DrainWake() {
  std::uint64_t value = 0;
  // One read resets the counter to zero, however many wakes were added.
  if (wakeFd_ >= 0 && read(wakeFd_, &value, sizeof value) < 0) return;
}

namespace {

std::mutex& GuiMutex() {
  static std::mutex mutex;
  return mutex;
}
std::shared_ptr<ThreadQueue>& GuiSlot() {
  static std::shared_ptr<ThreadQueue> queue;
  return queue;
}
// Lets IsGuiQueue compare addresses without taking the mutex; the pointer is never dereferenced.
std::atomic<const ThreadQueue*> guiRaw{nullptr};

}  // namespace

std::shared_ptr<ThreadQueue> CurrentQueueShared() {
  thread_local std::shared_ptr<ThreadQueue> queue = std::make_shared<ThreadQueue>();
  return queue;
}

ThreadQueue& CurrentQueue() {
  // The raw pointer skips the shared_ptr copy on later calls; the thread's own shared_ptr keeps
  // the queue alive.
  thread_local ThreadQueue* const queue = CurrentQueueShared().get();
  return *queue;
}

void SetGuiQueue(std::shared_ptr<ThreadQueue> queue) {
  std::lock_guard<std::mutex> lock(GuiMutex());
  guiRaw.store(queue.get(), std::memory_order_release);
  GuiSlot() = std::move(queue);
}

std::shared_ptr<ThreadQueue> GuiQueue() {
  std::lock_guard<std::mutex> lock(GuiMutex());
  return GuiSlot();
}

bool IsGuiQueue(const ThreadQueue& queue) {
  return guiRaw.load(std::memory_order_acquire) == &queue;
}

}  // namespace plat
