// Conversions between UTF-16 and UTF-8 for the edges of the program (files, terminals,
// sockets). They allocate, except ToUtf8Bounded, so they stay off the hot paths. Invalid
// sequences become U+FFFD.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

std::string ToUtf8(std::u16string_view text);
std::string ToUtf8(const char16_t* text);
// Into `out`, replacing what it held and reusing its storage: once it has grown, a
// conversion of text no longer than before allocates nothing.
void ToUtf8(std::u16string_view text, std::string* out);
// Without replacements: false at the first lone surrogate.
bool ToUtf8Strict(std::u16string_view text, std::string* out);
std::u16string FromUtf8(std::string_view text);
// The same without replacements: false at the first invalid sequence.
bool FromUtf8Strict(std::string_view text, std::u16string* out);
// Writes the UTF-8 form of `text` into `dst` (capacity bytes, always terminated) without
// allocating; returns the bytes written without the terminator.
std::size_t ToUtf8Bounded(const char16_t* text, char* dst, std::size_t capacity);

}  // namespace plat
