/*
 * Strips an optional sign and 0x prefix, adds up the digits and checks the signed result against
 * the caller's range; *value is written only on success.
 */
#include "tools/touch/number_parse.h"

namespace touchtool {

bool ParseNumber(std::string_view text, std::int64_t minimum, std::int64_t maximum,
                 std::int64_t* value) {
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  unsigned base = 10;
  // A bare "0x" is too short for the prefix, stays decimal and fails at the x. The sign comes
  // before the prefix: "-0x10" gives -16.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return false;
  // Magnitudes above 2^40 are refused early, far beyond any field's range.
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 40;
  std::uint64_t magnitude = 0;
  for (char c : text) {
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return false;
    }
    if (digit >= base) return false;
    magnitude = magnitude * base + digit;
    // Checked after each digit, so the next multiplication starts from at most 2^40 and cannot
    // overflow 64 bits.
    if (magnitude > kLimit) return false;
  }
  const std::int64_t result =
      negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  if (result < minimum || result > maximum) return false;
  *value = result;
  return true;
}

}  // namespace touchtool
