// Threads. The handle is a waitable that becomes signalled, for good, when the thread's
// routine has returned; the exit code is kept beside it.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <system_error>
#include <thread>

#include "platform/base/error.h"
#include "platform/base/fault.h"
#include "platform/kernel/kernel.h"

namespace plat {

namespace {
// Shared by the running thread and the handle table. Waits poll the pipe, and done_ decides.
// Consume is not overridden, so the byte stays in the pipe and later waits succeed too.
class ThreadObject : public Waitable {
 public:
  ~ThreadObject() override {
    close(readFd_);
    close(writeFd_);
  }
  bool Init() {
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    readFd_ = fds[0];
    writeFd_ = fds[1];
    return true;
  }
  int PollFd() const override { return readFd_; }
  bool IsSignalled() override { return done_.load(std::memory_order_acquire); }

  // The order matters. code_ is written before the release store, so whoever sees done_ true also
  // reads the final code; the byte goes last, so a waiter it wakes finds done_ already set.
  void Finish(std::uint32_t code) {
    code_ = code;
    done_.store(true, std::memory_order_release);
    char one = 1;
    [[maybe_unused]] ssize_t n = write(writeFd_, &one, 1);
  }
  bool ExitCode(std::uint32_t* code) const {
    if (!done_.load(std::memory_order_acquire)) return false;
    *code = code_;
    return true;
  }

 private:
  int readFd_ = -1;
  int writeFd_ = -1;
  std::atomic<bool> done_{false};
  std::uint32_t code_ = 0;
};
}  // namespace

Handle CreateThread(ThreadProc proc, void* arg) {
  if (!proc) {
    SetLastError(kErrorInvalidParameter);
    return kNoHandle;
  }
  if (FaultHit(FaultOp::kThreadCreate)) {
    SetLastError(kErrorNotEnoughMemory);
    return kNoHandle;
  }
  auto object = std::make_shared<ThreadObject>();
  if (!object->Init()) {
    SetLastError(ErrorFromErrno(errno));
    return kNoHandle;
  }
  // Registered before the thread starts, so a failure here leaves nothing running.
  Handle h = AddWaitable(object);
  if (h == kNoHandle) return kNoHandle;
  try {
    // The thread keeps its own reference: closing the handle never ends the thread.
    std::thread([object, proc, arg] { object->Finish(proc(arg)); }).detach();
  } catch (const std::system_error& e) {
    // No thread started, so the handle is taken back out of the table.
    CloseHandle(h);
    SetLastError(ErrorFromErrno(e.code().value()));
    return kNoHandle;
  }
  return h;
}

bool GetExitCodeThread(Handle thread, std::uint32_t* code) {
  // A handle of another kind, such as an event, casts to null and fails as invalid.
  auto object = std::dynamic_pointer_cast<ThreadObject>(GetWaitable(thread));
  if (!object || !code) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  // A routine that itself returns 259 looks the same as a running one.
  if (!object->ExitCode(code)) *code = kStillActive;
  return true;
}

}  // namespace plat
