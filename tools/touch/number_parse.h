// Numbers on the command line and in scripts: decimal or 0x hexadecimal, optionally
// negative, the whole text being the number.
#pragma once
#include <cstdint>
#include <string_view>

namespace touchtool {

// True when `text` is a number within [minimum, maximum].
bool ParseNumber(std::string_view text, std::int64_t minimum, std::int64_t maximum,
                 std::int64_t* value);

}  // namespace touchtool
