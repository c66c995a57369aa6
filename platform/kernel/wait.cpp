// Waits over any waitables: poll on their descriptors, then, in handle order, ask each
// readable one whether it really is signalled; the first that says so wins. Nothing is
// allocated, so a wait is fit for the reader thread's loop.
#include <errno.h>
#include <poll.h>

#include <algorithm>
#include <array>

#include "platform/base/error.h"
#include "platform/base/stop_request.h"
#include "platform/kernel/deadline.h"
#include "platform/kernel/kernel.h"

namespace plat {

namespace {

std::uint32_t Wait(std::uint32_t count, const Handle* handles, bool waitAll,
                   std::uint32_t timeoutMs, bool stoppable) {
  if (count == 0 || count > kMaxWaitHandles || !handles || waitAll) {
    SetLastError(kErrorInvalidParameter);
    return kWaitFailed;
  }
  // Holding the objects keeps them alive even when another thread closes a handle.
  std::array<std::shared_ptr<Waitable>, kMaxWaitHandles> objects;
  std::array<pollfd, kMaxWaitHandles + 1> fds;
  std::uint32_t recheckMs = kInfinite;
  for (std::uint32_t i = 0; i < count; ++i) {
    objects[i] = GetWaitable(handles[i]);
    if (!objects[i]) {
      SetLastError(kErrorInvalidHandle);
      return kWaitFailed;
    }
    fds[i] = pollfd{objects[i]->PollFd(), POLLIN, 0};
    recheckMs = std::min(recheckMs, objects[i]->RecheckMs());
  }
  // In handle order, as far as the objects can tell without the poll.
  for (std::uint32_t i = 0; i < count; ++i) {
    const int now = objects[i]->SignalledNow();
    if (now < 0) break;
    if (now > 0) {
      objects[i]->Consume();
      return kWaitObject0 + i;
    }
  }
  // The stop descriptor polls last, so a signalled handle still wins over a stop.
  const int stopFd = stoppable ? StopFd() : -1;
  const nfds_t polled = count + (stopFd >= 0 ? 1 : 0);
  fds[count] = pollfd{stopFd, POLLIN, 0};
  Deadline deadline = Deadline::AfterMs(timeoutMs);
  for (;;) {
    // Once stopped, a last look without waiting: a handle signalled already still wins.
    const bool stopped = stoppable && StopRequested();
    const Deadline until = recheckMs == kInfinite ? deadline : deadline.CappedMs(recheckMs);
    int ready = poll(fds.data(), polled, stopped ? 0 : until.PollTimeoutMs());
    if (ready < 0 && errno != EINTR) {
      SetLastError(ErrorFromErrno(errno));
      return kWaitFailed;
    }
    for (std::uint32_t i = 0; ready > 0 && i < count; ++i) {
      if (fds[i].revents & POLLNVAL) {
        SetLastError(kErrorInvalidHandle);
        return kWaitFailed;
      }
      if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) && objects[i]->IsSignalled()) {
        objects[i]->Consume();
        return kWaitObject0 + i;
      }
    }
    // A silent descriptor: the objects that may be signalled without it are asked.
    for (std::uint32_t i = 0; ready == 0 && recheckMs != kInfinite && i < count; ++i) {
      if (objects[i]->RecheckMs() != kInfinite && objects[i]->IsSignalled()) {
        objects[i]->Consume();
        return kWaitObject0 + i;
      }
    }
    if (stoppable && StopRequested()) return kWaitStopped;
    if (deadline.Expired() || timeoutMs == 0) return kWaitTimeout;
  }
}

}  // namespace

std::uint32_t WaitForSingleObject(Handle handle, std::uint32_t timeoutMs) {
  return Wait(1, &handle, false, timeoutMs, false);
}

std::uint32_t WaitForMultipleObjects(std::uint32_t count, const Handle* handles, bool waitAll,
                                     std::uint32_t timeoutMs) {
  return Wait(count, handles, waitAll, timeoutMs, false);
}

std::uint32_t WaitForSingleObjectOrStop(Handle handle, std::uint32_t timeoutMs) {
  return Wait(1, &handle, false, timeoutMs, true);
}

std::uint32_t WaitForMultipleObjectsOrStop(std::uint32_t count, const Handle* handles,
                                           std::uint32_t timeoutMs) {
  return Wait(count, handles, false, timeoutMs, true);
}

}  // namespace plat
