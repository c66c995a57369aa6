// Lines for the debug output gathered in a fixed buffer and written in one piece: a drain
// of raw packets dumps every contact, and its lines go out in one write instead of one
// each. Nothing allocates.
#pragma once
#include <cstddef>
#include <string_view>

constexpr std::size_t kDebugLinesBytes = 64 * 1024;

class DebugLines {
 public:
  // Appends one formatted line (printf's format; the caller ends it with '\n'). A line that
  // does not fit behind what is gathered writes that first; a line longer than the whole
  // buffer is cut.
  void Add(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Appends text already made, on the same terms.
  void Add(std::string_view text);
  // Writes what is gathered to the debug output and starts again.
  void Flush();

 private:
  char text_[kDebugLinesBytes];
  std::size_t used_ = 0;
};
