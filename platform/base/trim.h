// Blanks around the words of line-based text files: spaces, tabs and the carriage return
// of a CRLF line end.
#pragma once
#include <string_view>

namespace plat {

inline bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// `s` without the blanks at its start.
inline std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

// `s` without the blanks at either end.
inline std::string_view Trim(std::string_view s) {
  s = TrimLeft(s);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace plat
