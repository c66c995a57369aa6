/*
 * Builds the dump line from left to right: each helper writes at the given position and returns
 * the one behind its text, so the calls chain and the final position gives the length.
 */
#include "touch/dump_line.h"

#include <cstdint>
#include <cstring>

namespace {

char* PutText(char* out, const char* text) {
  const std::size_t n = std::strlen(text);
  std::memcpy(out, text, n);
  return out + n;
}

// Decimal with a sign, the whole range of int (the lowest value has no positive twin).
char* PutDecimal(char* out, std::int32_t value) {
  std::uint32_t magnitude = static_cast<std::uint32_t>(value);
  if (value < 0) {
    *out++ = '-';
    // Unsigned negation wraps: -5 is held as 4294967291 and becomes 5, and the lowest int becomes
    // 2147483648 without overflow.
    magnitude = 0u - magnitude;
  }
  char digits[10];
  int n = 0;
  // Digits come out lowest first and are copied in reverse; testing at the end gives zero its one
  // digit.
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (n > 0) *out++ = digits[--n];
  return out;
}

// Eight upper-case hexadecimal digits.
char* PutHex8(char* out, std::uint32_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = 28; shift >= 0; shift -= 4) *out++ = kDigits[(value >> shift) & 0xF];
  return out;
}

}  // namespace

// Nothing here checks the room. The longest line has 222 characters, so an added field must still
// fit in kDumpLineChars.
std::size_t FormatDumpLine(char* out, int index, int count, const TouchPoint& p) {
  char* at = PutText(out, "TP[");
  at = PutDecimal(at, index);
  at = PutText(at, " of ");
  at = PutDecimal(at, count);
  at = PutText(at, "]: (");
  at = PutDecimal(at, p.x);
  *at++ = ',';
  at = PutDecimal(at, p.y);
  at = PutText(at, ") hSource:");
  at = PutHex8(at, p.hSource);
  at = PutText(at, " dwID:");
  at = PutHex8(at, p.dwID);
  at = PutText(at, " dwFlags:");
  at = PutHex8(at, p.dwFlags);
  at = PutText(at, " dwMask:");
  at = PutHex8(at, p.dwMask);
  at = PutText(at, " dwTime:");
  at = PutHex8(at, p.dwTime);
  at = PutText(at, " cxContact:");
  at = PutHex8(at, p.cxContact);
  at = PutText(at, " cyContact:");
  at = PutHex8(at, p.cyContact);
  at = PutText(at, " dwPropertyOffset:");
  at = PutHex8(at, p.dwPropertyOffset);
  at = PutText(at, " cbProperty:");
  at = PutHex8(at, p.cbProperty);
  *at++ = '\n';
  return static_cast<std::size_t>(at - out);
}
