// Small text routines shared by several parts. Returned strings are zero-filled blocks
// of local memory; the caller frees them with plat::LocalFree.
#pragma once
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
// A copy of `text`; null when memory is short or `text` is null.
char16_t* DuplicateString(const char16_t* text);
