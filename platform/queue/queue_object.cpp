#include "platform/queue/queue_object.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

#include "platform/base/debug.h"
#include "platform/base/error.h"
#include "platform/base/stop_request.h"
#include "platform/base/text.h"
#include "platform/kernel/fifo.h"
#include "platform/kernel/object_name.h"
#include "platform/queue/futex.h"
#include "platform/queue/queue_test_hooks.h"
#include "platform/queue/ring_guard.h"

namespace plat {

namespace {
// Whatever the caller's time-out, a lock held by a live peer is given this long: the
// holder only copies one message. A peer stopped with the lock held fails the call.
constexpr std::uint32_t kLockGraceMs = 2000;
// Each timed lock covers at most this much, so that an infinite wait still notices a
// holder's death promptly through EOWNERDEAD.
constexpr std::uint32_t kLockSliceMs = 1000;
constexpr std::uint32_t kStopCheckMs = 100;  // how soon a full-queue wait sees a stop
constexpr std::size_t kBellDrain = 64;
// A reader's wait on the bell (in a read or on its handle) ends at least this often to
// look at the ring itself, so that a message published without the bell is still found.
constexpr std::uint32_t kRecheckMs = 50;
// The other side of the ring usually frees a slot, publishes or lets go of the lock within
// microseconds: spin this many rounds (up to about a hundred microseconds) before
// sleeping in the kernel, whose wake-up costs more than that on a busy machine.
constexpr std::uint32_t kSpinRounds = 4000;
constexpr std::uint32_t kLockSpinRounds = 100;

std::atomic<QueueWriteHook> g_writeHook{nullptr};

std::atomic<QueueReadHook> g_readHook{nullptr};

void WriteStep(QueueWriteStep step) {
  if (QueueWriteHook hook = g_writeHook.load(std::memory_order_relaxed)) hook(step);
}

void ReadStep(QueueReadStep step) {
  if (QueueReadHook hook = g_readHook.load(std::memory_order_relaxed)) hook(step);
}

void DrainBell(int fd) {
  // The bell holds one byte while messages wait: a short read has emptied it.
  char sink[kBellDrain];
  while (read(fd, sink, sizeof sink) == static_cast<ssize_t>(sizeof sink)) {
  }
}

void RingBell(int fd) {
  char one = 1;
  [[maybe_unused]] ssize_t n = write(fd, &one, 1);
}

int BellBytes(int fd) {
  int bytes = 0;
  return ioctl(fd, FIONREAD, &bytes) == 0 ? bytes : 0;
}

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Spins until *word differs from `seen`, for a bounded time.
void SpinWhileUnchanged(const std::atomic<std::uint32_t>* word, std::uint32_t seen) {
  for (std::uint32_t round = 0; round < kSpinRounds; ++round) {
    if (word->load(std::memory_order_acquire) != seen) return;
    CpuRelax();
  }
}
}  // namespace

void SetQueueWriteHook(QueueWriteHook hook) {
  g_writeHook.store(hook);
}

void SetQueueReadHook(QueueReadHook hook) {
  g_readHook.store(hook);
}

QueueObject::~QueueObject() {
  if (map_) munmap(map_, mapSize_);
  if (ringFd_ >= 0) close(ringFd_);
  if (bellFd_ >= 0) close(bellFd_);
  // lock_ goes last: while it is held, no one recreates the files.
}

std::shared_ptr<QueueObject> QueueObject::Make(const char16_t* name, const QueueOptions& options,
                                               bool* existed) {
  *existed = false;
  std::shared_ptr<QueueObject> q(new (std::nothrow) QueueObject());
  if (!q) {
    SetLastError(kErrorNotEnoughMemory);
    return nullptr;
  }
  q->reader_ = options.readAccess != 0;
  if (!RingGeometryFor(options.maxMessages, options.maxMessage, &q->geometry_)) {
    SetLastError(kErrorInvalidParameter);
    return nullptr;
  }
  std::string base;
  if (!ObjectPath(name, "mq-", &base)) return nullptr;
  bool created = false;
  if (!q->lock_.Open(base + ".lock", &created)) return nullptr;
  if (created) {
    if (!q->CreateFiles(base)) return nullptr;
  } else {
    if (!q->OpenFiles(base, options)) return nullptr;
    *existed = true;
  }
  q->lock_.EndCreation();
  return q;
}

bool QueueObject::CreateFiles(const std::string& base) {
  // Fresh files: nothing of an earlier life of the queue survives.
  ringPath_ = base + ".ring";
  std::string bell = base + ".bell";
  unlink(ringPath_.c_str());
  int fd = open(ringPath_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    SetLastError(ErrorFromErrno(errno));
    return false;
  }
  // Reserved now, so that a full memory file system fails here and not with SIGBUS later.
  int rc = posix_fallocate(fd, 0, static_cast<off_t>(geometry_.totalSize));
  if (rc == 0) {
    map_ = mmap(nullptr, geometry_.totalSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map_ == MAP_FAILED) {
      map_ = nullptr;
      rc = errno;
    } else {
      mapSize_ = geometry_.totalSize;
    }
  }
  ringFd_ = fd;  // kept to check the file's size before a wait
  if (rc != 0) {
    SetLastError(ErrorFromErrno(rc));
    return false;
  }
  header_ = static_cast<RingHeader*>(map_);
  RingGuard guard;
  if (sigsetjmp(guard.jump, 0) != 0) return Cut();
  ArmRingGuard(&guard, map_, mapSize_);
  const bool ready = SetUpRing();
  DisarmRingGuard(&guard);
  if (!ready) return false;

  unlink(bell.c_str());
  if (mkfifo(bell.c_str(), 0600) != 0 || !OpenOwnFifo(bell, false, &bellFd_)) {
    SetLastError(errno == EACCES ? kErrorAccessDenied : ErrorFromErrno(errno));
    return false;
  }
  return true;
}

bool QueueObject::SetUpRing() {
  header_->version = kRingVersion;
  header_->capacity = geometry_.capacity;
  header_->maxMessage = geometry_.maxMessage;
  header_->slotSize = geometry_.slotSize;
  header_->totalSize = geometry_.totalSize;
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
  const int rc = pthread_mutex_init(&header_->mutex, &attr);
  pthread_mutexattr_destroy(&attr);
  if (rc != 0) {
    SetLastError(ErrorFromErrno(rc));
    return false;
  }
  header_->head.store(0);
  header_->tail.store(0);
  header_->waiters.store(0);
  header_->bellRung.store(0);
  header_->cut.store(0);
  __atomic_store_n(&header_->magic, kRingMagic, __ATOMIC_RELEASE);
  return true;
}

bool QueueObject::OpenFiles(const std::string& base, const QueueOptions& options) {
  ringPath_ = base + ".ring";
  int fd = open(ringPath_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    SetLastError(ErrorFromErrno(errno));
    return false;
  }
  struct stat st {};
  bool sane = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
              static_cast<std::uint64_t>(st.st_size) >= kRingHeaderSize &&
              static_cast<std::uint64_t>(st.st_size) <= kMaxRingBytes;
  std::size_t size = sane ? static_cast<std::size_t>(st.st_size) : 0;
  if (sane) {
    map_ = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map_ == MAP_FAILED) map_ = nullptr;
    if (map_) mapSize_ = size;
  }
  ringFd_ = fd;
  if (!map_) {
    SetLastError(sane ? kErrorNotEnoughMemory : kErrorInvalidData);
    return false;
  }
  RingGuard guard;
  if (sigsetjmp(guard.jump, 0) != 0) return Cut();
  ArmRingGuard(&guard, map_, mapSize_);
  const bool ok = CheckOpenedRing(base, size, options);
  DisarmRingGuard(&guard);
  return ok;
}

bool QueueObject::CheckOpenedRing(const std::string& base, std::size_t size,
                                  const QueueOptions& options) {
  RingGeometry found;
  if (!CheckRingHeader(map_, size, &found)) {
    DebugWarning("queue file " + base + ".ring is damaged; not opened\n");
    SetLastError(kErrorInvalidData);
    return false;
  }
  geometry_ = found;
  header_ = static_cast<RingHeader*>(map_);
  if (options.maxMessages != geometry_.capacity || options.maxMessage != geometry_.maxMessage) {
    SetLastError(kErrorInvalidParameter);
    return false;
  }
  if (!OpenOwnFifo(base + ".bell", false, &bellFd_)) {
    SetLastError(errno == EACCES ? kErrorAccessDenied : ErrorFromErrno(errno));
    return false;
  }
  // Only a reader relies on the bell: make it agree with the ring before the first wait.
  if (reader_) Resync();
  return true;
}

bool QueueObject::Intact() {
  if (!broken_.load(std::memory_order_relaxed)) {
    // lseek is the cheapest way to the size: no attributes copied out.
    off_t size = lseek(ringFd_, 0, SEEK_END);
    if (size >= 0 && static_cast<std::uint64_t>(size) == geometry_.totalSize) return true;
    SayBroken();
  }
  SetLastError(kErrorInvalidData);
  return false;
}

bool QueueObject::Usable() {
  if (!broken_.load(std::memory_order_relaxed)) {
    if (header_->cut.load(std::memory_order_relaxed) == 0) return true;
    SayBroken();
  }
  SetLastError(kErrorInvalidData);
  return false;
}

bool QueueObject::Cut() {
  SayBroken();
  // Tells every other handle, here and in other processes, while the header is there.
  if (header_) {
    RingGuard guard;
    if (sigsetjmp(guard.jump, 0) == 0) {
      ArmRingGuard(&guard, map_, mapSize_);
      header_->cut.store(1, std::memory_order_relaxed);
      DisarmRingGuard(&guard);
    }
  }
  SetLastError(kErrorInvalidData);
  return false;
}

void QueueObject::SayBroken() {
  if (!broken_.exchange(true))
    DebugWarning("queue file " + ringPath_ + " was truncated or resized; the queue is unusable\n");
}

bool QueueObject::Lock(std::uint32_t timeoutMs, bool checkCounters) {
  // The deadline is read from the clock only once the lock was found busy: an uncontended
  // lock asks nothing of the kernel, not even the time.
  Deadline deadline = Deadline::Never();
  for (bool first = true;; first = false) {
    // After a wait the file may have changed under us.
    if (!first && !Intact()) return false;
    // Tries first: they also take over the lock of a holder that died (EOWNERDEAD)
    // without waiting, and sanitizers follow them through that path. The holder only
    // copies one message, so a few tries usually get the lock without a sleep.
    NoteRobustList();
    int rc = pthread_mutex_trylock(&header_->mutex);
    for (std::uint32_t round = 0; rc == EBUSY && round < kLockSpinRounds; ++round) {
      CpuRelax();
      rc = pthread_mutex_trylock(&header_->mutex);
    }
    if (rc == EBUSY) {
      if (first && timeoutMs != kInfinite)
        deadline = Deadline::AfterMs(timeoutMs > kLockGraceMs ? timeoutMs : kLockGraceMs);
      timespec at = deadline.CappedMs(kLockSliceMs).Realtime();
      rc = pthread_mutex_timedlock(&header_->mutex, &at);
    }
    if (rc == 0) {
      if (checkCounters && header_->tail.load(std::memory_order_relaxed) -
                                   header_->head.load(std::memory_order_acquire) >
                               geometry_.capacity)
        Recover();  // counters damaged by another process
      return true;
    }
    if (rc == EOWNERDEAD) {
      // The holder died inside a write or a repair. Without consistent() the mutex is lost.
      Recover();
      pthread_mutex_consistent(&header_->mutex);
      return true;
    }
    if (rc != ETIMEDOUT && rc != EINTR) {
      SetLastError(kErrorGeneric);
      return false;
    }
    if (deadline.Expired()) {
      SetLastError(kErrorTimeout);
      return false;
    }
  }
}

void QueueObject::FreeSlots(std::uint32_t* head, std::uint32_t* tail) {
  *tail = header_->tail.load(std::memory_order_relaxed);
  // Head is the readers' line: looked at only when the last look shows no free slot or
  // another writer (or a repair) came since this handle's last write.
  if (seen_ && *tail == leftTail_ && *tail - seenHead_ < geometry_.capacity) {
    *head = seenHead_;
    return;
  }
  // Acquire: the readers have finished copying the slots they freed.
  seenHead_ = header_->head.load(std::memory_order_acquire);
  if (*tail - seenHead_ > geometry_.capacity) {
    Recover();  // counters damaged by another process
    *tail = header_->tail.load(std::memory_order_relaxed);
    seenHead_ = header_->head.load(std::memory_order_acquire);
  }
  *head = seenHead_;
}

void QueueObject::Unlock() {
  pthread_mutex_unlock(&header_->mutex);
}

void QueueObject::Recover() {
  RepairRing(map_, geometry_);
  MatchBell();
  // Writers asleep on a full ring look again at what the repair left.
  FutexWakeAll(&header_->head);
}

void QueueObject::MatchBell() {
  bool waiting = header_->tail.load(std::memory_order_relaxed) !=
                 header_->head.load(std::memory_order_relaxed);
  int bytes = BellBytes(bellFd_);
  if (!waiting || bytes != 1) {
    if (bytes > 0) DrainBell(bellFd_);
    if (waiting) RingBell(bellFd_);
  }
  header_->bellRung.store(waiting ? 1 : 0, std::memory_order_relaxed);
}

void QueueObject::Resync() {
  if (!Lock(0)) return;
  MatchBell();
  Unlock();
}

std::uint32_t QueueObject::Waiting() const {
  std::uint32_t tail = header_->tail.load(std::memory_order_acquire);
  std::uint32_t count = tail - header_->head.load(std::memory_order_acquire);
  return count > geometry_.capacity ? geometry_.capacity : count;
}

std::uint32_t QueueObject::Count() {
  if (!Intact()) return 0;
  RingGuard guard;
  if (sigsetjmp(guard.jump, 0) != 0) return Cut();
  ArmRingGuard(&guard, map_, mapSize_);
  const std::uint32_t count = Waiting();
  DisarmRingGuard(&guard);
  return count;
}

std::uint32_t QueueObject::ReadCount() {
  return Intact() ? header_->head.load(std::memory_order_acquire) : 0;
}

std::uint32_t QueueObject::WriteCount() {
  return Intact() ? header_->tail.load(std::memory_order_acquire) : 0;
}

bool QueueObject::IsSignalled() {
  RingGuard guard;
  if (sigsetjmp(guard.jump, 0) != 0) {
    Cut();
    DrainBell(bellFd_);
    return false;
  }
  ArmRingGuard(&guard, map_, mapSize_);
  const bool signalled = IsSignalledGuarded();
  DisarmRingGuard(&guard);
  return signalled;
}

int QueueObject::SignalledNow() {
  if (!reader_) return 0;
  RingGuard guard;
  if (sigsetjmp(guard.jump, 0) != 0) {
    Cut();
    return 0;
  }
  ArmRingGuard(&guard, map_, mapSize_);
  int signalled = 0;
  if (Usable()) {
    // A writer at work publishes again within microseconds: look a moment before the
    // wait goes to sleep.
    for (std::uint32_t round = 0; round < kSpinRounds && signalled == 0; ++round) {
      if (Waiting() > 0) signalled = 1;
      CpuRelax();
    }
  }
  DisarmRingGuard(&guard);
  return signalled;
}

std::uint32_t QueueObject::RecheckMs() const {
  return reader_ ? kRecheckMs : kInfinite;
}

bool QueueObject::IsSignalledGuarded() {
  // No size check: the guard stands for it, and the count and every read that sleeps
  // make one.
  if (!Usable()) {
    // Silence the bell, or every wait on this handle would spin.
    DrainBell(bellFd_);
    return false;
  }
  if (Waiting() > 0) return true;
  // The bell rang but nothing is published: a writer is between the two steps, or died
  // there. Taking the lock waits for the one and repairs after the other, so a waiter
  // never spins on a stale bell.
  Resync();
  return Waiting() > 0;
}

bool QueueObject::Read(void* buffer, std::uint32_t size, std::uint32_t* bytesRead,
                       std::uint32_t timeoutMs) {
  RingGuard guard;
  if (sigsetjmp(guard.jump, 0) != 0) return Cut();
  ArmRingGuard(&guard, map_, mapSize_);
  const bool ok = ReadGuarded(buffer, size, bytesRead, timeoutMs);
  DisarmRingGuard(&guard);
  return ok;
}

bool QueueObject::ReadGuarded(void* buffer, std::uint32_t size, std::uint32_t* bytesRead,
                              std::uint32_t timeoutMs) {
  // Read from the clock only before the first sleep: a read that finds a message asks
  // nothing of the kernel.
  Deadline deadline = Deadline::Never();
  for (bool first = true;;) {
    if (!Usable()) return false;
    // Readers take no lock: a writer publishes a message whole (tail moves last, with
    // release) and reuses a slot only after head has left it, so the message between
    // head and tail is stable until this reader moves head.
    std::uint32_t head = header_->head.load(std::memory_order_acquire);
    const std::uint32_t tail = header_->tail.load(std::memory_order_acquire);
    const std::uint32_t count = tail - head;
    if (count > geometry_.capacity) {
      // Counters damaged from outside (or a repair raced a read): the lock repairs them.
      if (!Lock(timeoutMs)) return false;
      Unlock();
      continue;
    }
    if (count > 0) {
      std::uint32_t length = 0;
      const SlotStatus status = ReadSlot(map_, geometry_, head, buffer, size, &length);
      ReadStep(QueueReadStep::kCopied);
      // Several readers may share a queue: the one that moves head owns the message, the
      // others look again (their copy may have been overwritten meanwhile). Sequentially
      // consistent, so that a writer going to sleep on a full ring either sees the new
      // head or is counted in `waiters` below.
      if (!header_->head.compare_exchange_strong(head, head + 1)) continue;
      // The bell stays rung when the ring runs empty: writers ring it only when it is
      // silent, so while the reader keeps up neither side makes a system call. The
      // reader's next wait silences it (IsSignalled) before it sleeps. One wake per
      // sleep: woken writers register again if they must sleep again.
      if (header_->waiters.load() > 0 && header_->waiters.exchange(0) > 0)
        FutexWakeAll(&header_->head);
      *bytesRead = length;
      if (status == SlotStatus::kOk) return true;
      SetLastError(status == SlotStatus::kTooSmall ? kErrorInsufficientBuffer : kErrorInvalidData);
      return false;
    }
    if (first) {
      if (timeoutMs == 0) {
        SetLastError(kErrorTimeout);
        return false;
      }
      deadline = Deadline::AfterMs(timeoutMs);
      first = false;
    } else if (deadline.Expired()) {
      SetLastError(kErrorTimeout);
      return false;
    }
    if (!Intact()) return false;  // before a sleep: a file resized is refused, not waited on
    pollfd fd{bellFd_, POLLIN, 0};
    if (poll(&fd, 1, deadline.CappedMs(kRecheckMs).PollTimeoutMs()) > 0 && Intact() &&
        Waiting() == 0)
      Resync();
  }
}

bool QueueObject::Write(const void* data, std::uint32_t size, std::uint32_t timeoutMs) {
  RingGuard guard;
  if (sigsetjmp(guard.jump, 0) != 0) return Cut();
  ArmRingGuard(&guard, map_, mapSize_);
  const bool ok = WriteGuarded(data, size, timeoutMs);
  DisarmRingGuard(&guard);
  return ok;
}

bool QueueObject::WriteGuarded(const void* data, std::uint32_t size, std::uint32_t timeoutMs) {
  Deadline deadline = Deadline::Never();  // read from the clock once the ring is full
  if (!Usable() || !Lock(timeoutMs, false)) return false;
  std::uint32_t head, tail;
  for (bool spun = false, first = true;; spun = !spun) {
    FreeSlots(&head, &tail);
    if (tail - head < geometry_.capacity) break;
    if (first) {
      first = false;
      if (timeoutMs != 0) deadline = Deadline::AfterMs(timeoutMs);
    }
    if (timeoutMs == 0 || deadline.Expired()) {
      Unlock();
      SetLastError(kErrorTimeout);
      return false;
    }
    if (!spun) {
      // Full: a reader at work frees a slot soon, so spin a moment before sleeping.
      Unlock();
      SpinWhileUnchanged(&header_->head, head);
    } else {
      header_->waiters.fetch_add(1);
      Unlock();
      // In slices, so that a stop request (SIGINT, SIGTERM) ends the wait at once.
      FutexWaitUntil(&header_->head, head, deadline.CappedMs(kStopCheckMs));
      if (StopRequested()) {
        SetLastError(kErrorCancelled);
        return false;
      }
    }
    // After a sleep the file's size is asked again; after a spin only the guard stands.
    if (!(spun ? Intact() : Usable()) || !Lock(timeoutMs, false)) return false;
  }
  WriteSlot(map_, geometry_, tail, data, size);
  WriteStep(QueueWriteStep::kCopied);
  // The bell before the tail: a writer that dies between the two leaves a bell that
  // recovery silences, never a published message that no bell announces. Rung whenever
  // it is silent, not only when the ring was empty, so that a message a peer published
  // without the bell does not leave the reader asleep.
  if (header_->bellRung.load(std::memory_order_relaxed) == 0) {
    RingBell(bellFd_);
    header_->bellRung.store(1, std::memory_order_relaxed);
  }
  WriteStep(QueueWriteStep::kBellRung);
  header_->tail.store(tail + 1, std::memory_order_release);
  leftTail_ = tail + 1;
  seen_ = true;
  WriteStep(QueueWriteStep::kPublished);
  Unlock();
  return true;
}

}  // namespace plat
