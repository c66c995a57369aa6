/*
 * Writes output to a staging file beside the target and renames it into place on Commit, or writes
 * straight into an eligible device or pipe. Open picks the route, and an empty staging_ with an
 * open fd_ marks the in-place one. Write and Flush keep the first failure in writeErrno_, which
 * Commit or KeepUnfinished reports. Commit, Discard and KeepUnfinished each end the run and leave
 * the object ready for another Open; the destructor discards what is still pending.
 */
#include "platform/base/output_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace plat {

namespace {

// O_EXCL makes the open fail with EEXIST when the name exists, even as a symbolic link, so an
// existing file is not truncated or followed.
constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
constexpr mode_t kCreateMode = 0666;  // less the umask
constexpr int kNameTries = 64;

std::string Reason(const std::string& path, int err) {
  return path + ": " + std::strerror(err);
}

// A name no one can guess ahead, so a file planted beside the target cannot block it.
std::string HiddenName(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  static std::atomic<unsigned> counter{0};
  unsigned char random[6] = {};
  // GRND_NONBLOCK returns an error instead of waiting when the system's random pool is not ready
  // yet.
  if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
    // Only the name's surprise is lost: O_EXCL still keeps the file ours.
    const unsigned seed = static_cast<unsigned>(::getpid()) * 2654435761u + ++counter;
    for (std::size_t i = 0; i < sizeof random; ++i)
      random[i] = static_cast<unsigned char>(seed >> (i * 5));
  }
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string name = dir + "." + base + ".";
  // The array's size counts its closing NUL, so one is taken off: the index runs from 0 to 61.
  for (unsigned char r : random) name += kLetters[r % (sizeof kLetters - 1)];
  return name;
}

bool WriteAll(int fd, const char* data, std::size_t size, int* err) {
  // One write may accept just part of the data, so the loop moves on by what was taken and retries
  // a call that a signal interrupted.
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      *err = errno;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// A device or a pipe of this user's or the system's (/dev/null, a FIFO read by another
// program) is written as it stands: it has nothing to put in place. One that another
// user made is not ours to write into, and goes the way of any other target.
bool OutputFile::OpenInPlace(const std::string& target, std::string* error) {
  // True means the target was handled here, even if opening it failed; Open then looks at fd_ for
  // the outcome. False sends Open on to a staging file.
  struct stat st;
  if (::lstat(target.c_str(), &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)))
    return false;
  if (st.st_uid != ::geteuid() && st.st_uid != 0) return false;
  // Without O_NONBLOCK, opening a FIFO waits until a reader has it open.
  fd_ = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  struct stat opened;
  if (fd_ >= 0 &&
      (::fstat(fd_, &opened) != 0 || opened.st_ino != st.st_ino || opened.st_dev != st.st_dev)) {
    ::close(fd_);
    fd_ = -1;
    errno = EAGAIN;  // replaced between the look and the open
  }
  if (fd_ < 0 && error) *error = Reason(target, errno);
  return true;
}

OutputFile::~OutputFile() {
  Discard();
}

bool OutputFile::Open(const std::string& target, std::string* error, Staging staging) {
  // Ends a run still pending on this object and removes its staging file, so staging_ is empty
  // from here until a route sets it.
  Discard();
  if (target.empty() || target.back() == '/') {
    if (error) *error = target + ": not a file name";
    return false;
  }
  mode_ = staging;
  target_ = target;
  if (OpenInPlace(target, error)) return fd_ >= 0;
  if (staging == Staging::kPartial) {
    staging_ = target + ".partial";
    fd_ = ::open(staging_.c_str(), kCreateFlags, kCreateMode);
    if (fd_ < 0) {
      const int err = errno;
      if (error) {
        *error = err == EEXIST
                     ? staging_ + ": already there (a recording that was cut?): move it away first"
                     : Reason(staging_, err);
      }
      staging_.clear();
      return false;
    }
    return true;
  }
  for (int i = 0; i < kNameTries; ++i) {
    staging_ = HiddenName(target);
    fd_ = ::open(staging_.c_str(), kCreateFlags, kCreateMode);
    if (fd_ >= 0) return true;
    // Another name helps just when this one was taken. Other errors, such as a missing directory,
    // would repeat, so they end the loop at once.
    if (errno != EEXIST) break;
  }
  // The hidden name is ours alone: the user knows the file by the target's name.
  const int err = errno;
  if (error) *error = Reason(target, err);
  staging_.clear();
  return false;
}

std::FILE* OutputFile::Stream() {
  // From here the stream owns the descriptor: closing must go through fclose, and closing fd_ as
  // well would close it twice.
  if (!stream_ && fd_ >= 0) stream_ = ::fdopen(fd_, "w");
  return stream_;
}

bool OutputFile::Write(std::string_view text) {
  if (fd_ < 0) return false;
  if (stream_) {
    // With a stream, success may mean the text is just buffered; a full disk can show up as late
    // as Flush or the close. Once a failure is kept, later calls return false even if their own
    // write works.
    if (std::fwrite(text.data(), 1, text.size(), stream_) != text.size() && writeErrno_ == 0)
      writeErrno_ = errno ? errno : EIO;
    return writeErrno_ == 0;
  }
  int err = 0;
  if (!WriteAll(fd_, text.data(), text.size(), &err) && writeErrno_ == 0) writeErrno_ = err;
  return writeErrno_ == 0;
}

bool OutputFile::Flush() {
  if (fd_ < 0) return false;
  if (stream_ && (std::fflush(stream_) != 0 || std::ferror(stream_)) && writeErrno_ == 0)
    writeErrno_ = errno ? errno : EIO;
  return writeErrno_ == 0;
}

void OutputFile::CloseFile() {
  if (stream_) {
    std::fclose(stream_);  // closes fd_ too
  } else if (fd_ >= 0) {
    ::close(fd_);
  }
  stream_ = nullptr;
  fd_ = -1;
}

bool OutputFile::Commit(std::string* error) {
  if (fd_ < 0) {
    if (error) *error = target_ + ": the file is not open";
    return false;
  }
  // The order matters: buffered text goes to the system, then to disk, then the file is closed,
  // and the rename comes last, once no step has failed.
  Flush();
  int err = writeErrno_;
  // Synced before the rename, so that a system crash does not leave the target's name on data that
  // had not reached the disk. Skipped in place, where a pipe or terminal would refuse fsync.
  if (err == 0 && !staging_.empty() && ::fsync(fd_) != 0) err = errno;
  if (stream_) {
    // The close can report a late write error, so its result counts too. It runs even after an
    // earlier failure, to release the descriptor.
    if (std::fclose(stream_) != 0 && err == 0) err = errno;
  } else if (::close(fd_) != 0 && err == 0) {
    err = errno;
  }
  stream_ = nullptr;
  fd_ = -1;
  if (err == 0 && !staging_.empty() && ::rename(staging_.c_str(), target_.c_str()) != 0)
    err = errno;
  if (err == 0) {
    staging_.clear();
    writeErrno_ = 0;
    return true;
  }
  if (error) {
    *error = Reason(target_, err);
    if (mode_ == Staging::kPartial && !staging_.empty())
      *error += " (what was written is in " + staging_ + ")";
  }
  if (mode_ == Staging::kHidden && !staging_.empty()) ::unlink(staging_.c_str());
  // Forgetting the name also protects a kept partial file: the destructor's Discard would
  // otherwise unlink it.
  staging_.clear();
  writeErrno_ = 0;
  return false;
}

void OutputFile::Discard() {
  // Nothing is pending after a finished run, so repeated calls and the destructor do no work. For
  // an in-place target this just closes the descriptor, as there is no staging file to remove.
  if (fd_ < 0 && staging_.empty()) return;
  CloseFile();
  if (!staging_.empty()) ::unlink(staging_.c_str());
  staging_.clear();
  writeErrno_ = 0;
}

bool OutputFile::KeepUnfinished(std::string* error) {
  // A hidden staging file or an in-place target has nothing worth keeping, so it is discarded and
  // reported as success.
  if (mode_ != Staging::kPartial || staging_.empty()) {
    Discard();
    return true;
  }
  Flush();
  int err = writeErrno_;
  if (stream_) {
    if (std::fclose(stream_) != 0 && err == 0) err = errno;
  } else if (fd_ >= 0 && ::close(fd_) != 0 && err == 0) {
    err = errno;
  }
  stream_ = nullptr;
  fd_ = -1;
  if (err != 0 && error) *error = Reason(staging_, err);
  // Cleared even on failure, so the partial file stays on disk with whatever reached it.
  staging_.clear();
  writeErrno_ = 0;
  return err == 0;
}

bool WriteOutputFile(const std::string& path, std::string_view content, std::string* error) {
  OutputFile file;
  if (!file.Open(path, error)) return false;
  file.Write(content);  // a failure is reported by Commit
  return file.Commit(error);
}

}  // namespace plat
