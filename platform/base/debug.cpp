#include "platform/base/debug.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <mutex>

#include "platform/base/text.h"
#include "platform/base/warning_tally.h"

namespace plat {

namespace {

constexpr int kStderr = 2;
constexpr std::size_t kPrintfChars = 1024;
// Room for the UTF-8 form of a formatted line (3 bytes per UTF-16 unit at most).
constexpr std::size_t kStackBytes = kPrintfChars * 3 + 1;

struct DebugState {
  std::mutex mutex;  // one call, one write: held across the writes of a call
  int logFd = -1;
  bool toStderr = false;  // `--debug-log -`
  bool capturing = false;
  std::string captured;
};

DebugState& State() {
  static DebugState* state = new DebugState;  // never destroyed: usable in static teardown
  return *state;
}

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Writes one record: the text and, when it lacks one, its line end, in a single call
// (writev), so an appending reader such as tail -f never sees half a line. A short write
// finishes the rest with plain writes.
void WriteRecord(int fd, const char* data, std::size_t size, bool addLineEnd) {
  static const char kLineEnd = '\n';
  iovec parts[2] = {{const_cast<char*>(data), size},
                    {const_cast<char*>(&kLineEnd), addLineEnd ? 1u : 0u}};
  ssize_t n;
  do {
    n = ::writev(fd, parts, 2);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return;
  std::size_t done = static_cast<std::size_t>(n);
  if (done < size) WriteAll(fd, data + done, size - done);
  if (addLineEnd && done <= size) WriteAll(fd, &kLineEnd, 1);
}

void Emit(const char* data, std::size_t size) {
  const bool addLineEnd = size == 0 || data[size - 1] != '\n';
  DebugState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.toStderr) WriteRecord(kStderr, data, size, addLineEnd);
  if (s.logFd >= 0) WriteRecord(s.logFd, data, size, addLineEnd);
  if (s.capturing) {
    s.captured.append(data, size);
    if (addLineEnd) s.captured.push_back('\n');
  }
}

}  // namespace

void DebugOutput(const char16_t* text) {
  if (!text) return;
  std::size_t length = 0;
  while (text[length]) ++length;
  if (length < kPrintfChars) {
    // The common case stays off the heap.
    char buf[kStackBytes];
    std::size_t n = ToUtf8Bounded(text, buf, sizeof buf);
    Emit(buf, n);
    return;
  }
  std::string utf8 = ToUtf8(std::u16string_view(text, length));
  Emit(utf8.data(), utf8.size());
}

void DebugPrintf(const char16_t* format, ...) {
  char16_t buf[kPrintfChars];
  va_list args;
  va_start(args, format);
  StrVPrintf(buf, kPrintfChars, format, args);
  va_end(args);
  DebugOutput(buf);
}

void DebugOutputUtf8(std::string_view text) {
  Emit(text.data(), text.size());
}

void DebugWarning(std::string_view text) {
  Emit(text.data(), text.size());
  Warning(text);
}

bool SetDebugLog(const std::string& path) {
  if (path == kDebugToStderr) {
    DebugState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.toStderr = true;
    return true;
  }
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::string message = "cannot open debug log " + path + ": " + std::strerror(errno) + "\n";
    WriteAll(kStderr, message.data(), message.size());
    return false;
  }
  DebugState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.logFd >= 0) ::close(s.logFd);
  s.logFd = fd;
  return true;
}

bool CanAppendDebugLog(const std::string& path, std::string* why) {
  if (path == kDebugToStderr) return true;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  ::close(fd);
  return true;
}

void CloseDebugLog() {
  DebugState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.logFd >= 0) ::close(s.logFd);
  s.logFd = -1;
  s.toStderr = false;
}

void DebugCaptureBegin() {
  DebugState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.capturing = true;
  s.captured.clear();
}

std::string DebugCaptureEnd() {
  DebugState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.capturing = false;
  std::string out;
  out.swap(s.captured);
  return out;
}

std::string DebugCaptured() {
  DebugState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.captured;
}

}  // namespace plat
