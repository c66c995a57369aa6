#include "platform/registry/hive_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <time.h>

#include <cerrno>
#include <chrono>

#include "platform/base/regular_file.h"
#include "platform/base/stop_request.h"

namespace plat::hive {

namespace {

constexpr mode_t kFileMode = 0600;
constexpr mode_t kOthersAccess = 077;
// How often a waiter looks again at a lock held elsewhere (flock has no time-out).
constexpr long kLockRetryNs = 10'000'000;

void ToIdentity(const struct stat& st, FileIdentity* id) {
  id->exists = true;
  id->device = st.st_dev;
  id->inode = st.st_ino;
  id->size = static_cast<std::uint64_t>(st.st_size);
  id->mtimeSec = st.st_mtim.tv_sec;
  id->mtimeNsec = st.st_mtim.tv_nsec;
  id->ctimeSec = st.st_ctim.tv_sec;
  id->ctimeNsec = st.st_ctim.tv_nsec;
}

int WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

// Closes a descriptor when it goes out of scope.
struct Fd {
  int fd;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

}  // namespace

std::string HiveFile::Folder() const {
  std::size_t slash = path_.rfind('/');
  return slash == std::string::npos ? std::string(".") : path_.substr(0, slash);
}

int HiveFile::Stat(FileIdentity* id) const {
  *id = FileIdentity{};
  struct stat st;
  if (::stat(path_.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
  ToIdentity(st, id);
  return 0;
}

int HiveFile::Read(std::string* content, FileIdentity* id, std::string* error) const {
  *id = FileIdentity{};
  struct stat st;
  const ReadCaps caps{kTextFileCap, kTextLineCap};
  if (int err = ReadRegularFile(path_, caps, content, error, &st)) return err == ENOENT ? 0 : err;
  ToIdentity(st, id);
  return 0;
}

int HiveFile::Replace(const std::string& content, FileIdentity* id, WriteHook hook) const {
  // Only the lock holder writes it, so a file of this name is a leftover of a writer
  // that died (or was planted): removed, never written through.
  const std::string temp = path_ + ".tmp";
  if (::unlink(temp.c_str()) != 0 && errno != ENOENT) return errno;
  Fd f(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode));
  if (f.fd < 0) return errno;
  if (int err = WriteAll(f.fd, content.data(), content.size())) {
    ::unlink(temp.c_str());
    return err;
  }
  if (hook) hook("temp-written");
  // No fsync here: a killed process already finds the old or the new file after the
  // rename; the data is made durable once, when the key is closed (SyncToDisk), which
  // keeps a first run's fifty writes fast.
  const int fd = f.fd;
  f.fd = -1;
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    return err;
  }
  if (hook) hook("temp-closed");
  if (::rename(temp.c_str(), path_.c_str()) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    return err;
  }
  if (hook) hook("renamed");
  struct stat st;
  if (::stat(path_.c_str(), &st) != 0) return errno;
  ToIdentity(st, id);
  return 0;
}

int HiveFile::SyncToDisk() const {
  {
    Fd f(::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (f.fd < 0) return errno;
    if (::fsync(f.fd) != 0) return errno;
  }
  Fd d(::open(Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (d.fd < 0) return errno;
  return ::fsync(d.fd) == 0 ? 0 : errno;
}

HiveFile::Lock::Lock(const HiveFile& file, int timeoutMs) {
  fd_ = ::open(file.LockPath().c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
               kFileMode);
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  struct stat st;
  if (::fstat(fd_, &st) != 0) {
    error_ = errno;
    return;
  }
  if (!S_ISREG(st.st_mode)) {
    error_ = EINVAL;
    return;
  }
  // A lock file of an older run may still be open to others: they could hold it.
  if ((st.st_mode & kOthersAccess) != 0 && st.st_uid == ::geteuid()) ::fchmod(fd_, kFileMode);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
    if (errno != EWOULDBLOCK && errno != EINTR) {
      error_ = errno;
      return;
    }
    if (StopRequested()) {
      error_ = EINTR;
      return;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      error_ = ETIMEDOUT;
      return;
    }
    const timespec pause{0, kLockRetryNs};
    ::nanosleep(&pause, nullptr);  // a signal ends it early; the loop looks again
  }
}

HiveFile::Lock::~Lock() {
  if (fd_ >= 0) ::close(fd_);  // closing the descriptor releases the lock
}

}  // namespace plat::hive
