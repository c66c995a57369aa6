/*
 * Tests bounded UTF-16 formatting and copying, and conversion to and from UTF-8. The common rule
 * is that a result is cut to the given capacity, stays terminated and reports whether it was cut.
 * Guard characters behind the buffers reveal a write past the end, which the returned text alone
 * would not show. Capacities count 16-bit units including the terminator, except in the bounded
 * UTF-8 conversion, where they count bytes.
 */
#include "platform/base/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using plat::TextResult;

// Formats into a buffer with guard characters after its capacity, so an overrun shows.
template <typename... Args>
std::u16string Format(std::size_t capacity, TextResult* result, const char16_t* format,
                      Args... args) {
  // With a capacity of 6, units 6 to 9 are guards. StrPrintf is told only about the first 6, so
  // the guards must still be there afterwards.
  std::u16string buffer(capacity + 4, u'#');
  *result = plat::StrPrintf(buffer.data(), capacity, format, args...);
  EXPECT_EQ(buffer.substr(capacity), u"####") << "wrote past the capacity";
  // Building from c_str() stops at the terminator, which drops the unused fill and the guards from
  // the compared text.
  return std::u16string(buffer.c_str());
}

TEST(StrPrintf, DirectivesTheProgramUses) {
  struct Case {
    std::u16string expected;
    std::u16string got;
  };
  TextResult r;
  // A width is a minimum, so %3d prints 1234 in full, and the sign counts towards it: %06d gives
  // -00042. Precision counts digits only and cuts strings. The h forms keep the low 16 bits, so
  // 0xFFFF prints as -1 when signed. An unknown directive and a lone % at the end are copied as
  // they are.
  const Case cases[] = {
      {u"7 -7 2147483647 -2147483648", Format(64, &r, u"%d %d %d %d", 7, -7, INT32_MAX, INT32_MIN)},
      {u"   5|  -5|1234", Format(64, &r, u"%4d|%4d|%3d", 5, -5, 1234)},
      {u"X,Y:  400, -15", Format(64, &r, u"X,Y: %4d,%4d", 400, -15)},
      {u"PAN                 |", Format(64, &r, u"%-20s|", u"PAN")},
      {u"0000ABCD FFFFFFF1", Format(64, &r, u"%08X %08X", 0xABCDu, 0xFFFFFFF1u)},
      {u"0123456789ABCDEF", Format(64, &r, u"%016I64X", std::uint64_t{0x0123456789ABCDEFull})},
      {u"00000000FFFFFFFF", Format(64, &r, u"%016I64X", std::uint64_t{0xFFFFFFFFull})},
      {u"ff 4294967295 %", Format(64, &r, u"%x %u %%", 255u, 0xFFFFFFFFu)},
      {u"-00042|42   |00042", Format(64, &r, u"%06d|%-5d|%.5d", -42, 42, 42)},
      {u"abc|(null)|A",
       Format(64, &r, u"%.3s|%s|%c", u"abcdef", static_cast<const char16_t*>(nullptr), u'A')},
      {u"-9223372036854775808 123", Format(64, &r, u"%I64d %lld", INT64_MIN, 123LL)},
      {u"-1 65535", Format(64, &r, u"%hd %hu", 0xFFFF, 0xFFFFu)},
      {u"%q %", Format(64, &r, u"%q %")},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(StrPrintf, CutsOffAndStaysTerminated) {
  TextResult r;
  // Six units hold five characters and the terminator. The same capacity takes 12345 below without
  // truncation.
  EXPECT_EQ(Format(6, &r, u"%s", u"abcdefgh"), u"abcde");
  EXPECT_EQ(r, TextResult::kTruncated);
  // The full text would be 00001234, and the cut keeps its leading part, so a truncated number can
  // look like a valid smaller one. The result code has to be checked.
  EXPECT_EQ(Format(4, &r, u"%08X", 0x1234u), u"000");
  EXPECT_EQ(r, TextResult::kTruncated);
  // A capacity of 1 leaves room for the terminator only.
  EXPECT_EQ(Format(1, &r, u"x"), u"");
  EXPECT_EQ(r, TextResult::kTruncated);
  EXPECT_EQ(Format(6, &r, u"%d", 12345), u"12345");
  EXPECT_EQ(r, TextResult::kOk);
  // A huge width is clamped, never a reason to write past the buffer.
  EXPECT_EQ(Format(8, &r, u"%999999999d", 1), u"       ");
  EXPECT_EQ(r, TextResult::kTruncated);
  EXPECT_EQ(plat::StrPrintf(nullptr, 8, u"x"), TextResult::kInvalid);
}

TEST(BoundedText, CopyCatLength) {
  // The functions are told the capacity is 8; the last two units are guards, checked after the
  // copies.
  char16_t buf[8 + 2];
  buf[8] = buf[9] = u'#';
  EXPECT_EQ(plat::StrCopy(buf, 8, u"abc"), TextResult::kOk);
  EXPECT_EQ(plat::StrCat(buf, 8, u"defg"), TextResult::kOk);
  EXPECT_EQ(std::u16string(buf), u"abcdefg");
  // Seven characters and the terminator already fill the buffer, so nothing is added and the text
  // stays whole.
  EXPECT_EQ(plat::StrCat(buf, 8, u"h"), TextResult::kTruncated);
  EXPECT_EQ(std::u16string(buf), u"abcdefg");
  EXPECT_EQ(plat::StrCopy(buf, 8, u"0123456789"), TextResult::kTruncated);
  EXPECT_EQ(std::u16string(buf), u"0123456");
  // The limit of 3 is part of the request, so stopping there counts as success and not as
  // truncation.
  EXPECT_EQ(plat::StrCopyN(buf, 8, u"0123456789", 3), TextResult::kOk);
  EXPECT_EQ(std::u16string(buf), u"012");
  EXPECT_EQ(buf[8], u'#');
  EXPECT_EQ(buf[9], u'#');

  // Appending to a buffer without a terminator terminates it instead of running on.
  char16_t full[4] = {u'a', u'b', u'c', u'd'};
  // The terminator replaces the last character, so "abcd" becomes "abc" and x is not appended.
  EXPECT_EQ(plat::StrCat(full, 4, u"x"), TextResult::kInvalid);
  EXPECT_EQ(full[3], 0);

  std::size_t length = 99;
  EXPECT_EQ(plat::StrLength(u"hello", 100, &length), TextResult::kOk);
  EXPECT_EQ(length, 5u);
  // The limit includes the terminator: "hello" needs 6 units, so within 5 no end is found and the
  // text is invalid.
  EXPECT_EQ(plat::StrLength(u"hello", 5, &length), TextResult::kInvalid);
  EXPECT_EQ(plat::StrLength(nullptr, 5, &length), TextResult::kInvalid);
  // With no capacity there is not even room for a terminator, so this is invalid rather than
  // truncated.
  EXPECT_EQ(plat::StrCopy(buf, 0, u"x"), TextResult::kInvalid);
}

TEST(Utf8, ConvertsBothWaysAndReplacesInvalid) {
  // One character for each UTF-8 length from one to four bytes. The last takes two units in
  // UTF-16, so both directions have to handle a surrogate pair.
  const std::u16string text = u"a\u00e9\u20ac\U0001F600";
  const std::string utf8 = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";
  EXPECT_EQ(plat::ToUtf8(text), utf8);
  EXPECT_EQ(plat::FromUtf8(utf8), text);
  // Lone surrogate, truncated sequence, overlong form, stray continuation byte.
  EXPECT_EQ(plat::ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xef\xbf\xbdx");
  // A sequence cut off by the end of the text becomes a single replacement character, not one per
  // byte. The overlong pair below likewise gives one, and the letter after it survives.
  EXPECT_EQ(plat::FromUtf8("\xe2\x82"), u"\ufffd");
  EXPECT_EQ(plat::FromUtf8("\xc0\xafz"), u"\ufffdz");
  EXPECT_EQ(plat::FromUtf8("\x80q"), u"\ufffdq");

  char small[5];
  // The euro sign (3 bytes) does not fit after "ab" in 4 bytes + terminator: not split.
  EXPECT_EQ(plat::ToUtf8Bounded(u"ab\u20ac", small, 5), 2u);
  EXPECT_STREQ(small, "ab");
  char exact[6];
  // Two letters, three bytes for the euro sign and the terminator make 6. The returned 5 leaves
  // out the terminator.
  EXPECT_EQ(plat::ToUtf8Bounded(u"ab\u20ac", exact, sizeof exact), 5u) << "fits exactly";
  EXPECT_STREQ(exact, "ab\xe2\x82\xac");
}

}  // namespace
