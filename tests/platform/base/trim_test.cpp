// Trimming the blanks around words of line-based files.
#include <gtest/gtest.h>

#include "platform/base/trim.h"

namespace {

TEST(Trim, RemovesSpacesTabsAndCarriageReturnsAtTheEndsOnly) {
  struct Case {
    const char* text;
    const char* trimmed;
    const char* left;
  } cases[] = {
      {"", "", ""},
      {" \t\r", "", ""},
      {"a", "a", "a"},
      {"  key = value \r", "key = value", "key = value \r"},
      {"\tx\t y\t", "x\t y", "x\t y\t"},
      {"\r\nx", "\nx", "\nx"},  // a line feed is not a blank
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::Trim(c.text), c.trimmed) << "\"" << c.text << "\"";
    EXPECT_EQ(plat::TrimLeft(c.text), c.left) << "\"" << c.text << "\"";
  }
}

}  // namespace
