// Bounded UTF-16 text: length, copy, concatenation and a formatted print of our own
// (text_format.cpp); the UTF-8 conversions live in text_convert.h, included here.
// Every operation is bounded by the destination's capacity in characters, never writes
// past it, and leaves the destination terminated whenever the capacity is at least 1.
#pragma once
#include <cstdarg>
#include <cstddef>

#include "platform/base/text_convert.h"

namespace plat {

enum class TextResult {
  kOk = 0,
  kTruncated = 1,  // the result was cut off to fit; the destination is still terminated
  kInvalid = 2,    // null pointer, zero capacity, or no terminator within the limit
};

// Length of `s` without its terminator, looking at no more than `max` characters.
TextResult StrLength(const char16_t* s, std::size_t max, std::size_t* length);
TextResult StrCopy(char16_t* dst, std::size_t capacity, const char16_t* src);
// Copies at most `count` characters of `src` (fewer when it ends first).
TextResult StrCopyN(char16_t* dst, std::size_t capacity, const char16_t* src, std::size_t count);
TextResult StrCat(char16_t* dst, std::size_t capacity, const char16_t* src);

// printf-like formatting into a fixed buffer. Directives: %d %i %u %x %X %c %s %%
// with flags '-', '0', width and precision, the length prefixes l, ll, h and I64
// (so "%016I64X" takes a uint64_t). %s takes a const char16_t*; a null one prints
// "(null)". Unknown directives are copied as they stand.
TextResult StrPrintf(char16_t* dst, std::size_t capacity, const char16_t* format, ...);
TextResult StrVPrintf(char16_t* dst, std::size_t capacity, const char16_t* format, va_list args);

}  // namespace plat
