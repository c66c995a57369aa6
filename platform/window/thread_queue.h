// The message queue of one thread: posted messages in a ring that grows to a bound and
// never shrinks (so posting allocates nothing once warm), the quit request, the windows
// the thread owns (for paint messages) and an eventfd that wakes the thread when another
// thread posts while it waits.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/window/window.h"

namespace plat {

// Posting fails beyond this many waiting messages, so a flood cannot eat the memory.
constexpr std::size_t kMaxPostedMessages = 10000;

class MessageRing {
 public:
  bool Push(const Msg& msg);
  bool Pop(Msg* msg);
  bool Empty() const { return count_ == 0; }
  std::size_t Size() const { return count_; }
  void Clear() { head_ = count_ = 0; }

 private:
  std::vector<Msg> slots_;
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

struct ThreadQueue {
  ThreadQueue();
  ~ThreadQueue();
  ThreadQueue(const ThreadQueue&) = delete;
  ThreadQueue& operator=(const ThreadQueue&) = delete;

  // Any thread.
  bool Post(const Msg& msg);
  void Wake();
  // Owner thread.
  bool Take(Msg* msg);
  // Marks the queue as about to wait: false (and not marked) when a message is waiting.
  bool BeginWait();
  void EndWait();
  void DrainWake();
  int wakeFd() const { return wakeFd_; }

  // Owner thread only.
  bool quit = false;
  int quitCode = 0;
  std::vector<Hwnd> windows;      // creation order: parents before their children
  std::uint32_t updateCount = 0;  // windows with an update region
  std::uint32_t sinceTurn = 0;    // messages handed out since the last loop turn
  // The GUI queue's paints: the refresh of the last paint pass, whether the pass of the
  // current refresh is still painting (in creation order: parents, then their children)
  // and the place in `windows` after the window it painted last.
  std::uint64_t paintedRefresh = ~std::uint64_t{0};
  bool paintPass = false;
  std::size_t paintPassNext = 0;

 private:
  std::mutex mutex_;
  MessageRing posted_;
  bool waiting_ = false;
  int wakeFd_ = -1;
};

ThreadQueue& CurrentQueue();
std::shared_ptr<ThreadQueue> CurrentQueueShared();

// The GUI thread's queue: the one that services the display and the loop sources.
void SetGuiQueue(std::shared_ptr<ThreadQueue> queue);
std::shared_ptr<ThreadQueue> GuiQueue();
bool IsGuiQueue(const ThreadQueue& queue);

}  // namespace plat
