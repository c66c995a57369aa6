#include "platform/kernel/named_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/base/error.h"
#include "platform/kernel/deadline.h"

namespace plat {

namespace {
constexpr off_t kCreationByte = 0;
constexpr off_t kHolderByte = 1;
constexpr std::uint32_t kCreationWaitMs = 5000;
constexpr long kFirstBackoffNs = 50000;
constexpr long kMaxBackoffNs = 5000000;

bool SetLock(int fd, short type, off_t byte) {
  struct flock lk {};
  lk.l_type = type;
  lk.l_whence = SEEK_SET;
  lk.l_start = byte;
  lk.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &lk) == 0;
}

// Takes an exclusive lock on `byte`, retrying until the deadline: a holder stopped
// with the lock held must not hang us for ever.
bool LockExclusiveUntil(int fd, off_t byte, const Deadline& deadline) {
  long backoff = kFirstBackoffNs;
  for (;;) {
    if (SetLock(fd, F_WRLCK, byte)) return true;
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) return false;
    if (deadline.Expired()) {
      errno = ETIMEDOUT;
      return false;
    }
    timespec pause{0, backoff};
    nanosleep(&pause, nullptr);
    if (backoff < kMaxBackoffNs) backoff *= 2;
  }
}
}  // namespace

NamedLock::~NamedLock() {
  if (fd_ >= 0) close(fd_);  // drops every lock of this descriptor
}

bool NamedLock::Open(const std::string& path, bool* created) {
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    SetLastError(ErrorFromErrno(errno));
    return false;
  }
  struct stat st {};
  if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    SetLastError(kErrorAccessDenied);
    return false;
  }
  if (!LockExclusiveUntil(fd_, kCreationByte, Deadline::AfterMs(kCreationWaitMs))) {
    SetLastError(errno == ETIMEDOUT ? kErrorTimeout : ErrorFromErrno(errno));
    return false;
  }
  creating_ = true;
  // An exclusive lock on the holder byte succeeds only when no handle holds it; it is
  // then turned into the shared lock every holder keeps.
  *created = SetLock(fd_, F_WRLCK, kHolderByte);
  if (!SetLock(fd_, F_RDLCK, kHolderByte)) {
    SetLastError(ErrorFromErrno(errno));
    return false;
  }
  return true;
}

void NamedLock::EndCreation() {
  if (!creating_) return;
  SetLock(fd_, F_UNLCK, kCreationByte);
  creating_ = false;
}

}  // namespace plat
