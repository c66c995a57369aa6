// The contact dump line is the printf format's text for every value a contact can carry.
#include "touch/dump_line.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

namespace {

std::string WithPrintf(int index, int count, const TouchPoint& p) {
  // The same size as the buffer given to FormatDumpLine. snprintf cuts what does not fit, so a
  // constant too small for the longest line would show as a mismatch.
  char text[kDumpLineChars];
  std::snprintf(text, sizeof text,
                "TP[%d of %d]: (%d,%d) hSource:%08X dwID:%08X dwFlags:%08X dwMask:%08X "
                "dwTime:%08X cxContact:%08X cyContact:%08X dwPropertyOffset:%08X "
                "cbProperty:%08X\n",
                index, count, static_cast<int>(p.x), static_cast<int>(p.y), p.hSource, p.dwID,
                p.dwFlags, p.dwMask, p.dwTime, p.cxContact, p.cyContact, p.dwPropertyOffset,
                p.cbProperty);
  return text;
}

TEST(DumpLine, MatchesThePrintfFormatAtTheLimitsOfEveryField) {
  struct Case {
    int index, count;
    TouchPoint p;
  };
  // INT_MIN takes eleven characters, the longest a %d can print, and ~0u fills all eight hex
  // digits. Small values check the zero padding, and -8 that positions are printed signed.
  const Case cases[] = {
      {1, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {3, 16, {1600, -8, 0x1B960001, 5, 2, 4, 0xDEADBEEF, 40, 44, 0, 0}},
      {INT_MAX, INT_MIN, {INT_MIN, INT_MAX, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u}},
      {-1, 0, {-1, 9, 0x10, 0xABCDEF01, 0x80000000, 1, 7, 0xFFFF, 0x10000, 0x0F0F0F0F, 3}},
  };
  for (const Case& c : cases) {
    char line[kDumpLineChars];
    const std::size_t length = FormatDumpLine(line, c.index, c.count, c.p);
    // The string is built from the returned length, so a wrong length fails just as a wrong
    // character does.
    EXPECT_EQ(std::string(line, length), WithPrintf(c.index, c.count, c.p));
  }
}

}  // namespace
