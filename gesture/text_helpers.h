// Small text routines shared by several parts. Returned strings are zero-filled blocks
// of local memory; the caller frees them with plat::LocalFree.
#pragma once
#include <cstdint>

struct FlagName {
  std::uint32_t value;
  const char16_t* name;
};
extern const FlagName kGestureNames[9];
extern const FlagName kTouchFlagNames[10];

char16_t* FlagsToText(const FlagName* table, std::uint32_t rows, std::uint32_t flags);
char16_t* DuplicateString(const char16_t* text);
