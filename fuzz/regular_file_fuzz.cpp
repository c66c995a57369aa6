// The bounded reader of files from outside: the input, repeated when asked so that the
// file spans several read chunks, is written to a file that is read back with small caps. The
// result must be the file whole, or the refusal the caps call for, naming the file (and
// the first line that is too long).
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/base/regular_file.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// One memory-backed file for the whole run, reached by its /proc path: nothing is left
// on disk when the fuzzer stops or crashes.
int File() {
  static const int fd = memfd_create("regular_file_fuzz", MFD_CLOEXEC);
  Check(fd >= 0);
  return fd;
}

// The 1-based number of the first line longer than `cap`, or 0.
std::size_t FirstLongLine(const std::string& text, std::size_t cap) {
  std::size_t line = 1;
  for (std::size_t from = 0; from < text.size(); ++line) {
    const void* end = std::memchr(text.data() + from, '\n', text.size() - from);
    const std::size_t to = end ? static_cast<const char*>(end) - text.data() : text.size();
    if (to - from > cap) return line;
    from = to + 1;
  }
  return 0;
}

}  // namespace

// Input: u16 size cap in units of 8 bytes, a line cap byte (0: none, below 128: bytes,
// else KiB), a size byte (255: the bytes repeated past the first 64 KiB read chunk, else
// once), then the file's bytes. Large files are kept rare: the line check reads every
// byte.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  plat::ReadCaps caps;
  caps.maxBytes = static_cast<std::size_t>(data[0] | (data[1] << 8)) * 8;
  caps.maxLineBytes = data[2] < 128 ? data[2] : static_cast<std::size_t>(data[2] - 127) << 10;
  const std::string body(reinterpret_cast<const char*>(data + 4), size - 4);
  std::string content = body;
  const std::size_t target = std::size_t{68} << 10;
  if (data[3] == 255 && !body.empty() && body.size() < target) {
    while (content.size() < target) content += content;
    content.resize(target - target % body.size());
  }

  const int fd = File();
  Check(ftruncate(fd, 0) == 0);
  for (std::size_t done = 0; done < content.size();) {
    const ssize_t n =
        pwrite(fd, content.data() + done, content.size() - done, static_cast<off_t>(done));
    Check(n > 0);
    done += static_cast<std::size_t>(n);
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);

  std::string bytes = "stale", error;
  struct stat info {};
  const int result = plat::ReadRegularFile(path, caps, &bytes, &error, &info);
  const std::size_t longLine =
      caps.maxLineBytes == 0 ? 0 : FirstLongLine(content, caps.maxLineBytes);
  if (content.size() > caps.maxBytes) {
    Check(result == EFBIG && bytes.empty());
    Check(error == path + ": larger than " + std::to_string(caps.maxBytes) + " bytes");
  } else if (longLine != 0) {
    Check(result == EFBIG && bytes.empty());
    Check(error == path + ":" + std::to_string(longLine) + ": a line longer than " +
                       std::to_string(caps.maxLineBytes) + " bytes");
  } else {
    Check(result == 0 && bytes == content);
    Check(static_cast<std::size_t>(info.st_size) == content.size() && S_ISREG(info.st_mode));
  }
  return 0;
}
