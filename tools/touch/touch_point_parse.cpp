/*
 * Reads the text form of a touch point, a comma-separated list of name=value fields, and of its
 * flags, a number or names joined with +. Both parsers cut one piece at a time off the front of
 * the text and stop at the first bad one with a reason. Values are gathered in locals and copied
 * to the result once everything has parsed.
 */
#include "tools/touch/touch_point_parse.h"

#include <cstring>

#include "platform/base/number_text.h"

namespace touchtool {

namespace {

struct TouchFlagName {
  std::uint32_t value;
  const char* name;
};
constexpr TouchFlagName kFlagNames[] = {
    {0x1, "MV"},  {0x2, "DN"},  {0x4, "UP"},  {0x8, "IR"},    {0x10, "PR"},
    {0x20, "NC"}, {0x40, "PN"}, {0x80, "PM"}, {0x1000, "CL"}, {0x2000, "SM"},
};

// Any 32-bit value, written signed or unsigned.
bool Parse32(std::string_view text, std::uint32_t* value) {
  // 64 bits wide because the accepted range, INT32_MIN to UINT32_MAX, fits no 32-bit type. The
  // cast keeps the bit pattern, so -1 and 4294967295 both give 0xFFFFFFFF.
  std::int64_t v;
  if (!plat::ParseSignedNumber(text, INT32_MIN, UINT32_MAX, &v)) return false;
  *value = static_cast<std::uint32_t>(v);
  return true;
}

// The order must match kFieldNames: the index at which a name is found there is used as the Field
// value. kFieldCount stays last, as it sizes the arrays.
enum Field { kX, kY, kId, kFlags, kMask, kCx, kCy, kTime, kSrc, kFieldCount };
constexpr const char* kFieldNames[kFieldCount] = {"x",  "y",  "id",   "flags", "mask",
                                                  "cx", "cy", "time", "src"};

}  // namespace

bool ParseTouchFlags(std::string_view text, std::uint32_t* flags, std::string* error) {
  // A number is taken as it is, including bits that have no name. Otherwise names are combined:
  // DN+PR is 0x2 | 0x10, the same as 0x12.
  if (Parse32(text, flags)) return true;
  std::uint32_t result = 0;
  while (true) {
    const std::size_t plus = text.find('+');
    // Without a + the position is npos and substr takes all that is left. "DN+" leaves an empty
    // last word, which matches no name and is refused.
    const std::string_view word = text.substr(0, plus);
    bool known = false;
    for (const TouchFlagName& f : kFlagNames) {
      if (word == f.name) {
        result |= f.value;
        known = true;
      }
    }
    if (!known) {
      *error = "unknown touch flag \"" + std::string(word) +
               "\" (a number or MV, DN, UP, IR, PR, NC, PN, PM, CL, SM joined with +)";
      return false;
    }
    if (plus == std::string_view::npos) break;
    text.remove_prefix(plus + 1);
  }
  *flags = result;
  return true;
}

bool ParseTouchPoint(std::string_view text, TouchPoint* point, std::string* error) {
  *point = TouchPoint{};
  if (text.empty()) {
    *error = "empty point (expected x=…,y=…,…)";
    return false;
  }
  std::uint32_t values[kFieldCount] = {};
  // Kept apart from the values, since a field given as 0 looks the same as one left out.
  bool seen[kFieldCount] = {};
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    const std::size_t equals = item.find('=');
    // Also catches a trailing comma: "x=4," leaves an empty last item, which has no `=`.
    if (equals == std::string_view::npos) {
      *error = "point field \"" + std::string(item) + "\" is not name=value";
      return false;
    }
    const std::string_view name = item.substr(0, equals);
    const std::string_view value = item.substr(equals + 1);
    int field = -1;
    for (int i = 0; i < kFieldCount; ++i) {
      if (name == kFieldNames[i]) field = i;
    }
    if (field < 0) {
      *error = "unknown point field \"" + std::string(name) +
               "\" (x, y, id, flags, mask, cx, cy, time, src)";
      return false;
    }
    if (seen[field]) {
      *error = "point field \"" + std::string(name) + "\" given twice";
      return false;
    }
    seen[field] = true;
    if (field == kFlags) {
      if (!ParseTouchFlags(value, &values[field], error)) return false;
    } else if (!Parse32(value, &values[field])) {
      *error = "bad value \"" + std::string(value) + "\" for point field " + std::string(name) +
               " (a 32-bit number, decimal or 0x hexadecimal)";
      return false;
    }
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  // Undoes the unsigned storage for the signed coordinates: x=-4 was held as 0xFFFFFFFC and
  // becomes -4 again. On an earlier failure the point stays all zero.
  point->x = static_cast<std::int32_t>(values[kX]);
  point->y = static_cast<std::int32_t>(values[kY]);
  point->dwID = values[kId];
  point->dwFlags = values[kFlags];
  point->dwMask = values[kMask];
  point->cxContact = values[kCx];
  point->cyContact = values[kCy];
  point->dwTime = values[kTime];
  point->hSource = values[kSrc];
  return true;
}

}  // namespace touchtool
