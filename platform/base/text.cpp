/*
 * Bounded UTF-16 string helpers in which StrCopy and StrCat both end in StrCopyN, so truncation
 * and termination are decided there.
 */
#include "platform/base/text.h"

#include <cstdint>

namespace plat {

TextResult StrLength(const char16_t* s, std::size_t max, std::size_t* length) {
  if (length) *length = 0;
  if (!s || !length) return TextResult::kInvalid;
  for (std::size_t i = 0; i < max; ++i) {
    if (s[i] == 0) {
      *length = i;
      return TextResult::kOk;
    }
  }
  // No terminator within max: *length stays 0.
  return TextResult::kInvalid;
}

TextResult StrCopyN(char16_t* dst, std::size_t capacity, const char16_t* src, std::size_t count) {
  if (!dst || capacity == 0) return TextResult::kInvalid;
  if (!src) {
    dst[0] = 0;
    return TextResult::kInvalid;
  }
  std::size_t i = 0;
  while (i < count && src[i] != 0) {
    // The last slot is kept for the terminator: with capacity 4, "abc" fits, while "abcd" is cut
    // to "abc" and reported as truncated. Stopping at count is not truncation.
    if (i + 1 == capacity) {
      dst[i] = 0;
      return TextResult::kTruncated;
    }
    dst[i] = src[i];
    ++i;
  }
  dst[i] = 0;
  return TextResult::kOk;
}

TextResult StrCopy(char16_t* dst, std::size_t capacity, const char16_t* src) {
  return StrCopyN(dst, capacity, src, SIZE_MAX);
}

TextResult StrCat(char16_t* dst, std::size_t capacity, const char16_t* src) {
  if (!dst || capacity == 0) return TextResult::kInvalid;
  std::size_t used = 0;
  if (StrLength(dst, capacity, &used) != TextResult::kOk) {
    // No terminator within the capacity: terminate it where it must end.
    dst[capacity - 1] = 0;
    return TextResult::kInvalid;
  }
  if (!src) return TextResult::kInvalid;
  // StrLength found a terminator, so used is below capacity and at least one slot remains.
  return StrCopyN(dst + used, capacity - used, src, SIZE_MAX);
}

}  // namespace plat
