// The well-formed UTF-8 sequence at the start of a text: shortest form, no surrogates, at
// most U+10FFFF. Every writer that keeps UTF-8 and replaces or escapes the rest asks this.
#pragma once
#include <cstddef>
#include <string_view>

namespace plat {

// Its length in bytes (2 to 4 for a lead byte of 0x80 or above, 1 for ASCII), 0 when the
// text does not start with one (an empty text included).
std::size_t Utf8SequenceLength(std::string_view text);

}  // namespace plat
