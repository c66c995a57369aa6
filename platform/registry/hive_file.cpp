#include "platform/registry/hive_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace plat::hive {

namespace {

constexpr mode_t kFileMode = 0644;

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

int HiveFile::Read(std::string* content, FileIdentity* id) const {
  content->clear();
  *id = FileIdentity{};
  Fd f(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
  if (f.fd < 0) return errno == ENOENT ? 0 : errno;
  struct stat st;
  if (::fstat(f.fd, &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EISDIR;
  content->reserve(static_cast<std::size_t>(st.st_size));
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(f.fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    content->append(buf, static_cast<std::size_t>(n));
  }
  ToIdentity(st, id);
  return 0;
}

int HiveFile::Replace(const std::string& content, FileIdentity* id, WriteHook hook) const {
  const std::string temp = path_ + ".tmp";  // only the lock holder writes it
  mode_t mode = kFileMode;
  struct stat old;
  if (::stat(path_.c_str(), &old) == 0) mode = old.st_mode & 07777;  // keep the user's mode
  Fd f(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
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
    Fd f(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
    if (f.fd < 0) return errno;
    if (::fsync(f.fd) != 0) return errno;
  }
  Fd d(::open(Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (d.fd < 0) return errno;
  return ::fsync(d.fd) == 0 ? 0 : errno;
}

HiveFile::Lock::Lock(const HiveFile& file) {
  const std::string lockPath = file.path() + ".lock";
  fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kFileMode);
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      error_ = errno;
      return;
    }
  }
}

HiveFile::Lock::~Lock() {
  if (fd_ >= 0) ::close(fd_);  // closing the descriptor releases the lock
}

}  // namespace plat::hive
