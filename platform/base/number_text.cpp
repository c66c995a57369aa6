#include "platform/base/number_text.h"

namespace plat {

namespace {

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The digits of an unsigned number, with an optional 0x prefix; false on anything else
// and on a magnitude above 64 bits.
bool ParseMagnitude(std::string_view text, std::uint64_t* magnitude) {
  unsigned base = 10;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return false;
  std::uint64_t result = 0;
  for (char c : text) {
    const int digit = DigitValue(c);
    if (digit < 0 || static_cast<unsigned>(digit) >= base) return false;
    if (result > (UINT64_MAX - static_cast<unsigned>(digit)) / base) return false;
    result = result * base + static_cast<unsigned>(digit);
  }
  *magnitude = result;
  return true;
}

}  // namespace

bool ParseUnsignedNumber(std::string_view text, std::uint64_t maximum, std::uint64_t* value) {
  std::uint64_t magnitude = 0;
  if (!ParseMagnitude(text, &magnitude) || magnitude > maximum) return false;
  *value = magnitude;
  return true;
}

bool ParseSignedNumber(std::string_view text, std::int64_t minimum, std::int64_t maximum,
                       std::int64_t* value) {
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  std::uint64_t magnitude = 0;
  if (!ParseMagnitude(text, &magnitude)) return false;
  const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : std::uint64_t{INT64_MAX};
  if (magnitude > limit) return false;
  // Negated in unsigned arithmetic, so INT64_MIN needs no case of its own.
  const std::int64_t result =
      negative ? static_cast<std::int64_t>(~magnitude + 1) : static_cast<std::int64_t>(magnitude);
  if (result < minimum || result > maximum) return false;
  *value = result;
  return true;
}

}  // namespace plat
