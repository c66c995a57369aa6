// An event: signalled while its descriptor holds at least one byte. A named event uses a
// FIFO in the namespace directory (readable and writable through one descriptor) beside
// its lock file; an unnamed one a pipe. Setting adds a byte when there is none; an
// auto-reset wait takes every byte in one read, which only one waiter can win.
#pragma once
#include <memory>

#include "platform/kernel/kernel.h"
#include "platform/kernel/named_lock.h"

namespace plat {

class EventObject : public Waitable {
 public:
  ~EventObject() override;
  // Null on failure, with the last error set. *existed tells whether a named event of
  // that name was already held.
  static std::shared_ptr<EventObject> Make(const char16_t* name, bool manualReset,
                                           bool initialState, bool* existed);

  int PollFd() const override { return readFd_; }
  bool IsSignalled() override;
  void Set();
  void Reset();

 private:
  EventObject() = default;
  bool Pending() const;
  bool Drain();

  int readFd_ = -1;
  int writeFd_ = -1;
  bool manualReset_ = false;
  NamedLock lock_;
};

}  // namespace plat
