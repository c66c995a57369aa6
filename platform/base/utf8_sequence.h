// The well-formed UTF-8 sequence at the start of a text: shortest form, no surrogates, at
// most U+10FFFF. Every writer that keeps UTF-8 and replaces or escapes the rest asks this.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

// Its length in bytes (2 to 4 for a lead byte of 0x80 or above, 1 for ASCII), 0 when the
// text does not start with one (an empty text included).
std::size_t Utf8SequenceLength(std::string_view text);

// Appends `text` to *out with its well-formed sequences of two bytes or more as they are,
// `bad` in place of each byte that starts none, and each ASCII byte handed to
// `ascii(out, byte)`, which appends it or its escape.
template <typename Ascii>
void AppendUtf8(std::string* out, std::string_view text, std::string_view bad, Ascii&& ascii) {
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ascii(out, c);
      ++i;
      continue;
    }
    const std::size_t length = Utf8SequenceLength(text.substr(i));
    if (length == 0) {
      out->append(bad);
      ++i;
    } else {
      out->append(text, i, length);
      i += length;
    }
  }
}

}  // namespace plat
