/*
 * Implements events as bytes in a pipe or FIFO, so that a wait can poll a descriptor and named
 * events work across processes. Make opens the descriptors and settles the reset mode, CreateEvent
 * puts the object behind a handle, and SetEvent and ResetEvent look it up again. Pending only
 * looks at the byte count, while Drain and an auto-reset IsSignalled consume what is there.
 */
#include "platform/kernel/event.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/error.h"
#include "platform/base/fault.h"
#include "platform/kernel/fifo.h"
#include "platform/kernel/object_name.h"

namespace plat {

namespace {
// The lock file's first bytes say how the creator made the event, for later openers.
constexpr std::uint32_t kEventMagic = 0x4556524F;  // "ORVE"
constexpr std::uint32_t kFlagManualReset = 1;
struct EventInfo {
  std::uint32_t magic;
  std::uint32_t flags;
};
// More bytes than racing setters can ever leave behind.
constexpr std::size_t kDrainBytes = 512;

}  // namespace

EventObject::~EventObject() {
  // A named event keeps the same descriptor in both fields, and closing it twice could close one
  // that another thread has just opened.
  if (writeFd_ >= 0 && writeFd_ != readFd_) close(writeFd_);
  if (readFd_ >= 0) close(readFd_);
}

std::shared_ptr<EventObject> EventObject::Make(const char16_t* name, bool manualReset,
                                               bool initialState, bool* existed) {
  *existed = false;
  std::shared_ptr<EventObject> ev(new EventObject());
  if (!name || !*name) {
    int fds[2];
    // Non-blocking mode matters: Drain reads until nothing is left and would otherwise hang on an
    // empty pipe.
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
      SetLastError(ErrorFromErrno(errno));
      return nullptr;
    }
    ev->readFd_ = fds[0];
    ev->writeFd_ = fds[1];
    ev->manualReset_ = manualReset;
    if (initialState) ev->Set();
    return ev;
  }

  std::string base;
  if (!ObjectPath(name, "ev-", &base)) return nullptr;
  bool created = false;
  if (!ev->lock_.Open(base + ".lock", &created)) return nullptr;
  if (!OpenOwnFifo(base + ".fifo", true, &ev->readFd_)) {
    SetLastError(errno == EACCES ? kErrorAccessDenied : ErrorFromErrno(errno));
    return nullptr;
  }
  ev->writeFd_ = ev->readFd_;
  // The creator alone records the mode and sets the initial state; a later opener must not clear
  // or raise a signal that others are using.
  if (created) {
    EventInfo info{kEventMagic, manualReset ? kFlagManualReset : 0};
    if (pwrite(ev->lock_.fd(), &info, sizeof info, 0) != static_cast<ssize_t>(sizeof info)) {
      SetLastError(ErrorFromErrno(errno));
      return nullptr;
    }
    ev->manualReset_ = manualReset;
    ev->Drain();  // what the last holders left behind
    if (initialState) ev->Set();
  } else {
    EventInfo info{};
    // The creator's stored mode replaces the caller's manualReset argument. If the record is short
    // or has another magic, the event stays auto-reset.
    if (pread(ev->lock_.fd(), &info, sizeof info, 0) == static_cast<ssize_t>(sizeof info) &&
        info.magic == kEventMagic)
      ev->manualReset_ = (info.flags & kFlagManualReset) != 0;
    *existed = true;
  }
  // Comes last, after the mode is written and the FIFO holds its initial state.
  ev->lock_.EndCreation();
  return ev;
}

bool EventObject::Pending() const {
  int bytes = 0;
  return ioctl(readFd_, FIONREAD, &bytes) == 0 && bytes > 0;
}

bool EventObject::Drain() {
  char sink[kDrainBytes];
  bool took = false;
  while (read(readFd_, sink, sizeof sink) > 0) took = true;
  return took;
}

// For an auto-reset event a true result has already consumed the signal, so the caller must act on
// it; a manual-reset event stays signalled.
bool EventObject::IsSignalled() {
  if (manualReset_) return Pending();
  // One read takes all bytes at once under the pipe's own lock, so of several waiters
  // (in any process) exactly one sees the signal.
  char sink[kDrainBytes];
  return read(readFd_, sink, sizeof sink) > 0;
}

void EventObject::Set() {
  // The check and the write are not one step, so two setters can both add a byte. That is harmless
  // to waiters, since one read takes them together.
  if (Pending()) return;
  char one = 1;
  // A full pipe is signalled already.
  [[maybe_unused]] ssize_t n = write(writeFd_, &one, 1);
}

void EventObject::Reset() {
  Drain();
}

Handle CreateEvent(const char16_t* name, bool manualReset, bool initialState) {
  if (FaultHit(FaultOp::kEventCreate)) {
    SetLastError(kErrorNotEnoughMemory);
    return kNoHandle;
  }
  bool existed = false;
  std::shared_ptr<EventObject> ev = EventObject::Make(name, manualReset, initialState, &existed);
  if (!ev) return kNoHandle;
  Handle h = AddWaitable(ev);
  if (h == kNoHandle) return kNoHandle;
  // The last error is set on success too, as it is how the caller learns that the named event
  // already existed.
  SetLastError(existed ? kErrorAlreadyExists : kErrorSuccess);
  return h;
}

namespace {
// A handle to another kind of waitable fails the cast and is reported like an unknown handle.
std::shared_ptr<EventObject> FindEvent(Handle handle) {
  std::shared_ptr<EventObject> ev = std::dynamic_pointer_cast<EventObject>(GetWaitable(handle));
  if (!ev) SetLastError(kErrorInvalidHandle);
  return ev;
}
}  // namespace

bool SetEvent(Handle event) {
  std::shared_ptr<EventObject> ev = FindEvent(event);
  if (!ev) return false;
  ev->Set();
  return true;
}

bool ResetEvent(Handle event) {
  std::shared_ptr<EventObject> ev = FindEvent(event);
  if (!ev) return false;
  ev->Reset();
  return true;
}

}  // namespace plat
