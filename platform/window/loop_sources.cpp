/*
 * Runs one turn of a thread's message loop around a single poll, and keeps the descriptors and
 * hooks served on the GUI thread. The lists are shared between threads under one mutex; additions
 * also wake the GUI thread so that its next wait includes them. A turn works on copies and calls
 * hooks and handlers with the mutex released, so these may add or remove entries themselves. Each
 * copied entry is therefore looked up again just before its call.
 */
#include "platform/window/loop_sources.h"

#include <poll.h>

#include <algorithm>
#include <climits>
#include <mutex>
#include <vector>

#include "platform/kernel/kernel.h"
#include "platform/window/display.h"
#include "platform/window/painting.h"
#include "platform/window/window_system.h"

namespace plat {
namespace {

struct FdEntry {
  int fd;
  FdHandler handler;
  void* context;
};

struct HookEntry {
  LoopHook hook;
  void* context;
};

struct Sources {
  std::mutex mutex;
  std::vector<FdEntry> fds;
  std::vector<HookEntry> hooks;
  std::vector<HookEntry> hookScratch;  // the GUI thread's, reused every turn
};

Sources& TheSources() {
  static Sources sources;
  return sources;
}

// The handler registered for `fd` now (it may have been removed or replaced by an
// earlier handler of this turn).
bool CurrentHandler(Sources& s, int fd, FdEntry* entry) {
  std::lock_guard<std::mutex> lock(s.mutex);
  for (const FdEntry& e : s.fds) {
    if (e.fd == fd) {
      *entry = e;
      return true;
    }
  }
  return false;
}

bool StillHooked(Sources& s, const HookEntry& hook) {
  std::lock_guard<std::mutex> lock(s.mutex);
  for (const HookEntry& e : s.hooks) {
    // Function and context must both match, since one function may be hooked with several
    // contexts.
    if (e.hook == hook.hook && e.context == hook.context) return true;
  }
  return false;
}

}  // namespace

std::uint32_t TicksUntil(std::uint32_t now, std::uint32_t deadline) {
  if (deadline == kInfinite) return kInfinite;
  // Unsigned subtraction carries across the wrap: now 0xFFFFFFF0 and deadline 0x10 give 32. A
  // deadline 5 ticks past gives 0xFFFFFFFB, which is over half the range and counts as due.
  const std::uint32_t ahead = deadline - now;  // wraps
  if (ahead == 0 || ahead > 0x7FFFFFFFu) return 0;
  return ahead;
}

void AddLoopFd(int fd, FdHandler handler, void* context) {
  if (fd < 0 || !handler) return;
  Sources& s = TheSources();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    bool replaced = false;
    for (FdEntry& e : s.fds) {
      if (e.fd == fd) {
        // A descriptor has one entry at most; adding it again swaps its handler and context.
        e = FdEntry{fd, handler, context};
        replaced = true;
      }
    }
    if (!replaced) s.fds.push_back(FdEntry{fd, handler, context});
  }
  WakeMessageLoop();  // a waiting loop must add it to its wait
}

void RemoveLoopFd(int fd) {
  Sources& s = TheSources();
  std::lock_guard<std::mutex> lock(s.mutex);
  // No wake is needed: a poll already waiting may still report the descriptor, but CurrentHandler
  // then finds no entry.
  s.fds.erase(
      std::remove_if(s.fds.begin(), s.fds.end(), [fd](const FdEntry& e) { return e.fd == fd; }),
      s.fds.end());
}

void AddLoopHook(LoopHook hook, void* context) {
  if (!hook) return;
  Sources& s = TheSources();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    // Hooks are not checked for duplicates: one added twice runs twice a turn, and a single
    // RemoveLoopHook drops both.
    s.hooks.push_back(HookEntry{hook, context});
  }
  WakeMessageLoop();
}

void RemoveLoopHook(LoopHook hook, void* context) {
  Sources& s = TheSources();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.hooks.erase(
      std::remove_if(s.hooks.begin(), s.hooks.end(),
                     [&](const HookEntry& e) { return e.hook == hook && e.context == context; }),
      s.hooks.end());
}

void WakeMessageLoop() {
  if (std::shared_ptr<ThreadQueue> gui = GuiQueue()) gui->Wake();
}

void RunLoopTurn(ThreadQueue& queue, bool mayWait) {
  // GetMessage counts messages here and forces a turn when the count reaches kMessagesPerTurn.
  queue.sinceTurn = 0;
  const bool gui = IsGuiQueue(queue);
  Sources& s = TheSources();
  // From here the timeout is only lowered, so the source that is due first decides the wait.
  std::uint32_t timeout = mayWait ? kInfinite : 0;

  if (gui) {
    PumpDisplay();
    timeout = std::min(timeout, DisplayPollIntervalMs());
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      s.hookScratch.assign(s.hooks.begin(), s.hooks.end());
    }
    for (const HookEntry& h : s.hookScratch) {
      if (!StillHooked(s, h)) continue;  // removed by an earlier hook of this turn
      // Read afresh for each hook, as an earlier one may have taken time. A hook that returns now
      // + 50 caps the wait at 50 ms.
      const std::uint32_t now = GetTickCount();
      timeout = std::min(timeout, TicksUntil(now, h.hook(now, h.context)));
    }
  }

  thread_local std::vector<pollfd> set;  // reused every turn
  set.clear();
  // The wake descriptor must stay in slot 0: the code after the poll drains it there and starts
  // the handlers at 1.
  set.push_back(pollfd{queue.wakeFd(), POLLIN, 0});
  if (gui) {
    std::lock_guard<std::mutex> lock(s.mutex);
    for (const FdEntry& e : s.fds) set.push_back(pollfd{e.fd, POLLIN, 0});
  }

  // Messages posted by the display or the hooks (or another thread) are not waited for.
  if (queue.quit) timeout = 0;
  // Asked after the pump and the hooks, since either may have invalidated a window.
  timeout = std::min(timeout, PaintDueInMs(queue));
  // EndWait is called only to match a BeginWait that returned true; otherwise the poll just looks
  // and returns.
  const bool waiting = timeout != 0 && queue.BeginWait();
  if (!waiting) timeout = 0;
  const int pollTimeout =
      timeout == kInfinite ? -1 : static_cast<int>(std::min<std::uint32_t>(timeout, INT_MAX));
  const int ready = poll(set.data(), set.size(), pollTimeout);
  if (waiting) queue.EndWait();
  // A timeout or an interrupted poll ends the turn too; GetMessage simply goes round again.
  if (ready <= 0) return;

  if (set[0].revents) queue.DrainWake();
  for (std::size_t i = 1; i < set.size(); ++i) {
    // poll also reports hang-ups and errors unasked, so a handler can be called with nothing to
    // read.
    if (!set[i].revents) continue;
    FdEntry entry{};
    if (CurrentHandler(s, set[i].fd, &entry)) entry.handler(entry.fd, entry.context);
  }
}

}  // namespace plat
