// UTF-16 to UTF-8 into a kept string, and the strict form that refuses lone surrogates.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/text_convert.h"

namespace {

TEST(Utf8Into, ReplacesTheOldTextAndReusesItsStorage) {
  // Long enough to be held on the heap in common string implementations, and longer than each
  // result below, so no conversion needs to allocate.
  std::string out = "left over from before, long enough to hold the next text";
  const std::size_t capacity = out.capacity();
  const char* storage = out.data();
  plat::ToUtf8(u"a\u00e9\U0001F600", &out);
  // One, two and four bytes make 7. An unchanged capacity and data pointer prove that the old
  // storage was reused.
  EXPECT_EQ(out, "a\xc3\xa9\xf0\x9f\x98\x80");
  EXPECT_EQ(out.capacity(), capacity);
  EXPECT_EQ(out.data(), storage);
  plat::ToUtf8(std::u16string(1, char16_t(0xDC00)), &out);
  EXPECT_EQ(out, "\xef\xbf\xbd");
  plat::ToUtf8(u"", &out);
  EXPECT_EQ(out, "");
}

TEST(Utf8Strict, RefusesLoneSurrogatesOnly) {
  // The refused texts cover both ends of the surrogate range, 0xD800 and 0xDFFF, and 0xD83D, the
  // first half of a pair that is followed by a letter instead of its second half.
  struct Case {
    std::u16string text;
    bool ok;
    std::string utf8;
  } cases[] = {
      {u"", true, ""},
      {u"x\u20ac\U0001F600", true, "x\xe2\x82\xac\xf0\x9f\x98\x80"},
      {u"\ufffd", true, "\xef\xbf\xbd"},  // the replacement character itself is text
      {std::u16string(1, char16_t(0xD800)), false, ""},
      {std::u16string(1, char16_t(0xDFFF)) + u"a", false, ""},
      {u"a" + std::u16string(1, char16_t(0xD83D)) + u"b", false, ""},
  };
  for (const Case& c : cases) {
    std::string out = "stale";
    EXPECT_EQ(plat::ToUtf8Strict(c.text, &out), c.ok) << c.utf8;
    // What the output holds after a refusal is not checked, so callers should go by the return
    // value.
    if (c.ok) {
      EXPECT_EQ(out, c.utf8);
    }
  }
}

}  // namespace
