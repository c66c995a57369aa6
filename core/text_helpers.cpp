/*
 * Turns flag words into readable names and copies strings to the heap. FlagsToText has
 * FlagsToTextInto build the text in a stack buffer, piece by piece through AppendText, then
 * returns the block made by DuplicateString. The running length passes between appends by pointer,
 * and no mutable state is shared.
 */
#include "core/text_helpers.h"

#include "platform/base/memory.h"
#include "platform/base/text.h"

const FlagName kTouchFlagNames[10] = {
    {0x1, u"MV"},  {0x2, u"DN"},  {0x4, u"UP"},  {0x8, u"IR"},    {0x10, u"PR"},
    {0x20, u"NC"}, {0x40, u"PN"}, {0x80, u"PM"}, {0x1000, u"CL"}, {0x2000, u"SM"},
};

namespace {
constexpr std::size_t kTextChars = 256;
constexpr std::size_t kNumberChars = 16;
constexpr std::size_t kMaxStringChars = 0x7FFFFFFF;
}  // namespace

void AppendText(char16_t* text, std::size_t capacity, std::size_t* used, const char16_t* source) {
  std::size_t at = *used;
  // A position at or past the capacity leaves text and count untouched. Otherwise one place stays
  // reserved for the terminator: capacity 4 with 2 used takes only "a" of "abc" and ends with 3
  // used.
  if (capacity == 0 || at >= capacity) return;
  while (source && *source && at + 1 < capacity) text[at++] = *source++;
  text[at] = 0;
  *used = at;
}

std::size_t FlagsToTextInto(char16_t* out, std::size_t capacity, const FlagName* table,
                            std::uint32_t rows, std::uint32_t flags) {
  const std::size_t limit = capacity < kTextChars ? capacity : kTextChars;
  std::size_t used = 0;
  if (limit == 0) return 0;
  out[0] = 0;
  std::uint32_t remaining = flags;
  // Handled bits are cleared from remaining, which ends the loop and tells whether a separator
  // follows. With kTouchFlagNames, 0x5 gives "MV | UP".
  for (std::uint32_t bit = 1; remaining != 0; bit <<= 1) {
    if (!(remaining & bit)) continue;
    const char16_t* name = nullptr;
    for (std::uint32_t i = 0; table && i < rows; ++i) {
      if (table[i].value == bit) {
        name = table[i].name;
        break;
      }
    }
    // Declared outside the if because name may still point here when AppendText reads it.
    char16_t number[kNumberChars];
    if (!name) {
      plat::StrPrintf(number, kNumberChars, u"0x%08X", bit);
      name = number;
    }
    AppendText(out, limit, &used, name);
    remaining &= ~bit;
    if (remaining != 0) AppendText(out, limit, &used, u" | ");
  }
  return used;
}

char16_t* FlagsToText(const FlagName* table, std::uint32_t rows, std::uint32_t flags) {
  char16_t text[kTextChars];
  FlagsToTextInto(text, kTextChars, table, rows, flags);
  return DuplicateString(text);
}

char16_t* DuplicateString(const char16_t* text) {
  std::size_t length = 0;
  if (plat::StrLength(text, kMaxStringChars, &length) != plat::TextResult::kOk) return nullptr;
  auto* copy =
      static_cast<char16_t*>(plat::LocalAlloc(plat::kMemZeroInit, (length + 1) * sizeof(char16_t)));
  if (!copy) return nullptr;
  plat::StrCopyN(copy, length + 1, text, length + 1);
  return copy;
}
