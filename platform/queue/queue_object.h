// One open handle of a named queue: the lock file that keeps the queue alive, the
// mapped ring and the doorbell FIFO, which holds one byte whenever messages wait (and
// may still hold it once they are read, until the reader's next wait silences it), so a
// reader's handle polls readable then.
#pragma once
#include <atomic>
#include <memory>
#include <string>

#include "platform/kernel/deadline.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/named_lock.h"
#include "platform/queue/message_queue.h"
#include "platform/queue/ring_check.h"
#include "platform/queue/ring_layout.h"

namespace plat {

class QueueObject : public Waitable {
 public:
  ~QueueObject() override;
  // Null on failure with the last error set; *existed when the queue was held already.
  static std::shared_ptr<QueueObject> Make(const char16_t* name, const QueueOptions& options,
                                           bool* existed);

  // A writer's handle is never signalled.
  int PollFd() const override { return reader_ ? bellFd_ : -1; }
  bool IsSignalled() override;
  int SignalledNow() override;
  // A peer may publish without ringing the bell: a reader's wait looks at the ring too.
  std::uint32_t RecheckMs() const override;

  bool reader() const { return reader_; }
  std::uint32_t MaxMessage() const { return geometry_.maxMessage; }
  bool Read(void* buffer, std::uint32_t size, std::uint32_t* bytesRead, std::uint32_t timeoutMs);
  bool Write(const void* data, std::uint32_t size, std::uint32_t timeoutMs);
  // Messages waiting; 0 when the file is no longer whole.
  std::uint32_t Count();
  // Messages read and written since the queue was made; 0 when the file is no longer whole.
  std::uint32_t ReadCount();
  std::uint32_t WriteCount();

 private:
  QueueObject() = default;
  bool CreateFiles(const std::string& base);
  bool OpenFiles(const std::string& base, const QueueOptions& options);
  bool SetUpRing();
  bool CheckOpenedRing(const std::string& base, std::size_t size, const QueueOptions& options);
  // False (last error kErrorInvalidData, said once) when the ring file no longer has the
  // size its header was checked against. A handle that found it so stays refused. One
  // system call: asked on the paths that wait anyway; the paths that do not rely on the
  // ring guard, which turns an access to a page the file lost into Cut().
  bool Intact();
  // False with kErrorInvalidData when the handle was refused or some handle found the file
  // cut short; no system call, but it reads the header: call it under the ring guard.
  bool Usable();
  // The ring was cut short under an access: the handle, and every handle that reads the
  // header's mark, is refused from now on.
  bool Cut();
  void SayBroken();
  bool ReadGuarded(void* buffer, std::uint32_t size, std::uint32_t* bytesRead,
                   std::uint32_t timeoutMs);
  bool WriteGuarded(const void* data, std::uint32_t size, std::uint32_t timeoutMs);
  bool IsSignalledGuarded();
  std::uint32_t Waiting() const;
  // Takes the writers' lock, repairing after a holder's death; with `checkCounters`, also
  // after counters damaged from outside (a writer checks them itself, see FreeSlots).
  bool Lock(std::uint32_t timeoutMs, bool checkCounters = true);
  // With the lock held: the tail and the head this writer may count on, repairing
  // damaged counters first.
  void FreeSlots(std::uint32_t* head, std::uint32_t* tail);
  void Unlock();
  void Recover();
  void MatchBell();
  void Resync();

  NamedLock lock_;
  int ringFd_ = -1;
  std::string ringPath_;
  std::atomic<bool> broken_{false};
  void* map_ = nullptr;
  std::size_t mapSize_ = 0;
  RingHeader* header_ = nullptr;
  RingGeometry geometry_;
  int bellFd_ = -1;
  bool reader_ = false;
  // A writer's last look at head, and the tail it left: guarded by the ring's lock. While
  // tail is still where this handle left it no other writer came, head can only have
  // moved on, and the slots this head shows free are free.
  std::uint32_t seenHead_ = 0;
  std::uint32_t leftTail_ = 0;
  bool seen_ = false;
};

}  // namespace plat
