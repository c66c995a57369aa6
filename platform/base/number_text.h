// Numbers as the programs read them from command lines and scripts, by one rule: decimal
// or hexadecimal after "0x" (the x and the digits in either case); a leading '-' only on
// signed fields; no '+', no spaces, no empty digits; the whole text is the number. A value
// outside the field's range, or too large for 64 bits, is refused.
#pragma once
#include <cstdint>
#include <string_view>

namespace plat {

// A field of 0 to `maximum`.
bool ParseUnsignedNumber(std::string_view text, std::uint64_t maximum, std::uint64_t* value);
// A field of `minimum` to `maximum`. A '-' may come before the hexadecimal form too.
bool ParseSignedNumber(std::string_view text, std::int64_t minimum, std::int64_t maximum,
                       std::int64_t* value);

}  // namespace plat
