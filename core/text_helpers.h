// Small text routines shared by several parts. Returned strings are zero-filled blocks
// of local memory; the caller frees them with plat::LocalFree.
#pragma once
#include <cstddef>
#include <cstdint>

struct FlagName {
  std::uint32_t value;
  const char16_t* name;
};
extern const FlagName kTouchFlagNames[10];

// The set bits of `flags`, lowest first, as the names of `table` joined by " | " (a bit
// without a row as 0x%08X); an empty string for 0; at most 255 characters. Null when
// memory is short.
char16_t* FlagsToText(const FlagName* table, std::uint32_t rows, std::uint32_t flags);
// The same text into `text` (`capacity` characters with the terminator, at most 256 used),
// without allocating; returns its length.
std::size_t FlagsToTextInto(char16_t* text, std::size_t capacity, const FlagName* table,
                            std::uint32_t rows, std::uint32_t flags);
// Appends `source` at `*used` characters into `text` (`capacity` with the terminator),
// cut to fit, and moves `*used` past it: a text built by appends is not rescanned.
void AppendText(char16_t* text, std::size_t capacity, std::size_t* used, const char16_t* source);
// A copy of `text`; null when memory is short or `text` is null.
char16_t* DuplicateString(const char16_t* text);
