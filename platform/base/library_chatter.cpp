/*
 * Points stderr at an in-memory file for the object's lifetime, then puts it back and sends the
 * captured text line by line to DebugOutputUtf8. If the capture cannot be set up, stderr stays
 * where it was.
 */
#include "platform/base/library_chatter.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "platform/base/debug.h"

namespace plat {

LibraryChatter::LibraryChatter(const char* prefix) : prefix_(prefix) {
  kept_ = memfd_create("orvalis-library-chatter", MFD_CLOEXEC);
  saved_ = kept_ >= 0 ? fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0) : -1;
  if (saved_ < 0 || dup2(kept_, STDERR_FILENO) < 0) Restore();
}

LibraryChatter::~LibraryChatter() {
  // Put back before the lines are sent on, so later stderr output no longer lands in the file
  // being read.
  Restore();
  if (kept_ < 0) return;
  std::string text;
  char buffer[4096];
  ssize_t n;
  // Reads at explicit offsets, because the descriptor shares its file position with the redirected
  // stderr, which stands after the last write.
  while ((n = pread(kept_, buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0)
    text.append(buffer, static_cast<std::size_t>(n));
  close(kept_);
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) DebugOutputUtf8(std::string(prefix_) + ": " + text.substr(start, end - start));
    start = end + 1;
  }
}

void LibraryChatter::Restore() {
  if (saved_ >= 0) {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  saved_ = -1;
}

}  // namespace plat
