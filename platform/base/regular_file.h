// Reading a whole file that comes from outside (settings, pictures, metrics, scripts,
// recordings) with bounds: only a regular file is read (a FIFO, a directory or a device
// such as /dev/zero is refused, and opening one never blocks), at most `maxBytes` of
// it, with lines of at most `maxLineBytes`, and the read gives up when a stop is
// requested.
#pragma once
#include <sys/stat.h>

#include <cstddef>
#include <string>

namespace plat {

constexpr std::size_t kTextFileCap = std::size_t{16} << 20;  // settings, metrics, scripts
constexpr std::size_t kRecordingFileCap = std::size_t{64} << 20;
constexpr std::size_t kTextLineCap = std::size_t{64} << 10;

struct ReadCaps {
  std::size_t maxBytes = kTextFileCap;
  std::size_t maxLineBytes = 0;  // 0: no line bound (binary files)
};

// 0 with the file's bytes in *bytes (and its status in *info, may be null). Otherwise an
// errno value, and one line for the user in *error naming the file:
//   ENOENT and the other open errors   "FILE: No such file or directory"
//   EINVAL                             "FILE: not a regular file"
//   EFBIG                              "FILE: larger than N bytes" or
//                                      "FILE:LINE: a line longer than N bytes"
//   EINTR                              "FILE: reading stopped"
int ReadRegularFile(const std::string& path, const ReadCaps& caps, std::string* bytes,
                    std::string* error, struct stat* info = nullptr);

}  // namespace plat
