/*
 * Gathers text behind used_ and passes it on in one call when the next piece does not fit or Flush
 * is called. Destruction writes nothing, so the caller must end with Flush.
 */
#include "touch/debug_lines.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/base/debug.h"

void DebugLines::Add(const char* format, ...) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Started anew for each attempt, since vsnprintf uses the list up.
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text_ + used_, kDebugLinesBytes - used_, format, args);
    va_end(args);
    if (n < 0) return;
    const std::size_t length = static_cast<std::size_t>(n);
    // n is the full length even when the text was cut; strictly less leaves room for the
    // terminator.
    if (used_ + length < kDebugLinesBytes) {
      used_ += length;
      return;
    }
    if (used_ == 0) {  // longer than the buffer: what fitted
      used_ = kDebugLinesBytes - 1;
      return;
    }
    Flush();  // then once more into the empty buffer
  }
}

void DebugLines::Add(std::string_view text) {
  if (used_ + text.size() >= kDebugLinesBytes) Flush();
  const std::size_t room = kDebugLinesBytes - 1 - used_;
  const std::size_t n = text.size() < room ? text.size() : room;  // longer than the buffer: cut
  std::memcpy(text_ + used_, text.data(), n);
  used_ += n;
}

void DebugLines::Flush() {
  if (used_ == 0) return;
  plat::DebugOutputUtf8(std::string_view(text_, used_));
  used_ = 0;
}
