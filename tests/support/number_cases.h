// The one rule for numbers on the tools' command lines and in their scripts, as a table:
// the tests of orvalis-ctl and of orvalis-touch both run it, through the shared parser and
// through the fields of their own that have these ranges.
#pragma once
#include <cstdint>

namespace number_cases {

// Ranges of real fields, so that each tool can run the rows through one of its own.
inline constexpr std::uint64_t kAnyU64 = UINT64_MAX;   // orvalis-ctl gesture args=
inline constexpr std::uint64_t kAnyU32 = UINT32_MAX;   // orvalis-ctl gesture flags=
inline constexpr std::uint64_t kWaitSeconds = 3600;    // orvalis-touch --wait-window
inline constexpr std::int64_t kAny32Min = INT32_MIN;   // orvalis-touch point fields take
inline constexpr std::int64_t kAny32Max = UINT32_MAX;  // any 32-bit value, signed or not
inline constexpr std::int64_t kCoordMin = INT16_MIN;   // orvalis-ctl gesture X and Y
inline constexpr std::int64_t kCoordMax = INT16_MAX;

struct UnsignedCase {
  const char* text;
  std::uint64_t maximum;
  bool accepted;
  std::uint64_t value;  // when accepted
};

inline constexpr UnsignedCase kUnsignedCases[] = {
    {"0", kWaitSeconds, true, 0},
    {"3600", kWaitSeconds, true, 3600},
    {"0xE10", kWaitSeconds, true, 3600},
    {"3601", kWaitSeconds, false, 0},
    {"+5", kWaitSeconds, false, 0},  // no '+'
    {"-0", kWaitSeconds, false, 0},  // no '-' on an unsigned field
    {"-5", kWaitSeconds, false, 0},
    {" 5", kWaitSeconds, false, 0},  // no spaces
    {"5 ", kWaitSeconds, false, 0},
    {"", kWaitSeconds, false, 0},
    {"0x", kWaitSeconds, false, 0},  // no digits after the prefix
    {"5s", kWaitSeconds, false, 0},
    {"007", kWaitSeconds, true, 7},  // decimal, not octal
    {"+16", kAnyU32, false, 0},
    {"0x10", kAnyU32, true, 16},
    {"0XaBcD", kAnyU32, true, 0xABCD},
    {"0x1G", kAnyU32, false, 0},
    {"12a", kAnyU32, false, 0},
    {"4294967295", kAnyU32, true, 4294967295u},
    {"4294967296", kAnyU32, false, 0},
    {"1099511627777", kAnyU64, true, 1099511627777u},  // 2^40 + 1
    {"18446744073709551615", kAnyU64, true, UINT64_MAX},
    {"0xFFFFFFFFFFFFFFFF", kAnyU64, true, UINT64_MAX},
    {"18446744073709551616", kAnyU64, false, 0},  // overflow
    {"0x10000000000000000", kAnyU64, false, 0},
    {"99999999999999999999999", kAnyU64, false, 0},
};

struct SignedCase {
  const char* text;
  std::int64_t minimum;
  std::int64_t maximum;
  bool accepted;
  std::int64_t value;  // when accepted
};

inline constexpr SignedCase kSignedCases[] = {
    {"-8", kAny32Min, kAny32Max, true, -8},
    {"-0x10", kAny32Min, kAny32Max, true, -16},
    {"-0", kAny32Min, kAny32Max, true, 0},
    {"-2147483648", kAny32Min, kAny32Max, true, INT32_MIN},
    {"-2147483649", kAny32Min, kAny32Max, false, 0},
    {"0xFFFFFFFF", kAny32Min, kAny32Max, true, 0xFFFFFFFF},
    {"4294967296", kAny32Min, kAny32Max, false, 0},
    {"1099511627777", kAny32Min, kAny32Max, false, 0},  // 2^40 + 1: out of range here
    {"+5", kAny32Min, kAny32Max, false, 0},
    {"--5", kAny32Min, kAny32Max, false, 0},
    {"- 5", kAny32Min, kAny32Max, false, 0},
    {"-", kAny32Min, kAny32Max, false, 0},
    {"0x-5", kAny32Min, kAny32Max, false, 0},
    {"-32768", kCoordMin, kCoordMax, true, -32768},
    {"32767", kCoordMin, kCoordMax, true, 32767},
    {"0x7FFF", kCoordMin, kCoordMax, true, 32767},
    {"32768", kCoordMin, kCoordMax, false, 0},
    {"-32769", kCoordMin, kCoordMax, false, 0},
    {"+16", kCoordMin, kCoordMax, false, 0},
    {"-9223372036854775808", INT64_MIN, INT64_MAX, true, INT64_MIN},
    {"9223372036854775807", INT64_MIN, INT64_MAX, true, INT64_MAX},
    {"9223372036854775808", INT64_MIN, INT64_MAX, false, 0},
    {"-9223372036854775809", INT64_MIN, INT64_MAX, false, 0},
    {"-18446744073709551616", INT64_MIN, INT64_MAX, false, 0},  // overflow before the sign
};

}  // namespace number_cases
