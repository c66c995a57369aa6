#include "platform/base/regular_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/base/stop_request.h"

namespace plat {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

int Fail(int code, std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return code;
}

// The longest line in `bytes[from..]`, carrying `*lineLength` (the length of the line
// still open at `from`) across chunks; the line number of the first one that is too
// long in *badLine.
bool LinesFit(const std::string& bytes, std::size_t from, std::size_t cap, std::size_t* lineLength,
              std::size_t* lines, std::size_t* badLine) {
  // Line ends are found with memchr: the bytes between them are only counted.
  const char* p = bytes.data() + from;
  const char* const end = bytes.data() + bytes.size();
  while (p < end) {
    const void* found = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    const char* stop = found ? static_cast<const char*>(found) : end;
    *lineLength += static_cast<std::size_t>(stop - p);
    if (*lineLength > cap) {
      *badLine = *lines + 1;
      return false;
    }
    if (!found) break;
    *lineLength = 0;
    ++*lines;
    p = stop + 1;
  }
  return true;
}

int ReadInto(const std::string& path, const ReadCaps& caps, std::string* bytes, std::string* error,
             struct stat* info) {
  // O_NONBLOCK: opening a FIFO with no writer, or a device, must not stall us; the
  // flag does nothing for a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    return Fail(err, error, path + ": " + std::strerror(err));
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    return Fail(err, error, path + ": " + std::strerror(err));
  }
  if (!S_ISREG(st.st_mode)) return Fail(EINVAL, error, path + ": not a regular file");
  const std::string tooLarge = path + ": larger than " + std::to_string(caps.maxBytes) + " bytes";
  if (static_cast<std::size_t>(st.st_size) > caps.maxBytes) return Fail(EFBIG, error, tooLarge);
  // Room for the last, empty read too: growing past it would double the buffer.
  bytes->reserve(static_cast<std::size_t>(st.st_size) + kChunk);
  std::size_t lineLength = 0, lines = 0, badLine = 0;
  // The size may change while we read (a file still being written): the cap holds for
  // what is read, not for what fstat said.
  for (;;) {
    const std::size_t had = bytes->size();
    // Past the first chunk only, so that a small file is always read whole.
    if (had >= kChunk && StopRequested()) return Fail(EINTR, error, path + ": reading stopped");
    const std::size_t want = std::min(kChunk, caps.maxBytes + 1 - had);
    bytes->resize(had + want);
    const ssize_t n = ::read(fd, bytes->data() + had, want);
    if (n < 0) {
      bytes->resize(had);
      if (errno == EINTR) continue;
      const int err = errno;
      return Fail(err, error, path + ": " + std::strerror(err));
    }
    bytes->resize(had + static_cast<std::size_t>(n));
    if (n == 0) break;
    if (bytes->size() > caps.maxBytes) return Fail(EFBIG, error, tooLarge);
    if (caps.maxLineBytes != 0 &&
        !LinesFit(*bytes, had, caps.maxLineBytes, &lineLength, &lines, &badLine))
      return Fail(EFBIG, error,
                  path + ":" + std::to_string(badLine) + ": a line longer than " +
                      std::to_string(caps.maxLineBytes) + " bytes");
  }
  if (info) *info = st;
  return 0;
}

}  // namespace

int ReadRegularFile(const std::string& path, const ReadCaps& caps, std::string* bytes,
                    std::string* error, struct stat* info) {
  bytes->clear();
  const int err = ReadInto(path, caps, bytes, error, info);
  if (err) {
    bytes->clear();
    bytes->shrink_to_fit();
  }
  return err;
}

}  // namespace plat
