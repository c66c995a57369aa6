/*
 * Tests the two builders of allocated text: one spells a flag word as names joined by " | ", the
 * other copies a string. Each result is a block to be released with plat::LocalFree, which Take
 * does after copying the text out.
 */
#include "core/text_helpers.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/fault.h"
#include "platform/base/memory.h"

namespace {

// Takes ownership of a returned block and gives its text.
std::u16string Take(char16_t* text) {
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; hence the
  // separate null return.
  EXPECT_NE(text, nullptr);
  if (!text) return u"<none>";
  std::u16string s(text);
  plat::LocalFree(text);
  return s;
}

TEST(FlagsToText, NamesInAscendingBitOrder) {
  struct Case {
    std::uint32_t flags;
    std::u16string text;
  };
  const Case cases[] = {
      {0x6, u"DN | UP"},
      {0x1002, u"DN | CL"},
      {0x100, u"0x00000100"},
      {0x80000001, u"MV | 0x80000000"},
      {0, u""},
      {0x2000 | 0x80 | 0x1, u"MV | PM | SM"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Take(FlagsToText(kTouchFlagNames, 10, c.flags)), c.text) << std::hex << c.flags;
  // Only the rows given are searched; a nameless row prints the number.
  const FlagName reversed[] = {{0x4, u"FOUR"}, {0x1, nullptr}};
  // The order follows the bits, not the rows: 0x1 comes before 0x4 although its row is second.
  EXPECT_EQ(Take(FlagsToText(reversed, 2, 0x5)), u"0x00000001 | FOUR");
  EXPECT_EQ(Take(FlagsToText(kTouchFlagNames, 1, 0x3)), u"MV | 0x00000002");
}

TEST(FlagsToText, EveryBitSetIsCutAtTheBuffer) {
  const FlagName names[] = {{1, u"BEGIN"}, {2, u"END"}, {4, u"PAN"}, {8, u"SCROLL"}};
  std::u16string text = Take(FlagsToText(names, 4, 0xFFFFFFFF));
  // Uncut it would be 390 characters: 17 of names, 28 numbers of 10, and 31 separators of 3.
  EXPECT_EQ(text.size(), 255u);
  EXPECT_EQ(text.rfind(u"BEGIN | END | PAN | SCROLL | 0x00000010 | ", 0), 0u) << "single bits only";
}

TEST(DuplicateString, CopiesOrGivesNone) {
  EXPECT_EQ(Take(DuplicateString(u"SCROLL")), u"SCROLL");
  char16_t* empty = DuplicateString(u"");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], 0);
  plat::LocalFree(empty);
  EXPECT_EQ(DuplicateString(nullptr), nullptr);
  // The fault must be reset below, or it could reach later tests.
  plat::FaultArm(plat::FaultOp::kAlloc, 1);
  EXPECT_EQ(DuplicateString(u"x"), nullptr);
  plat::FaultReset();
}

}  // namespace
