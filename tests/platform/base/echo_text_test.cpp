/*
 * Checks how text from outside is made fit to print: control characters and bytes that are not
 * valid UTF-8 turn into \x and two hex digits, while valid text passes unchanged. A table pairs
 * inputs with their echoed form, and the later tests add the quoting and the one-line messages
 * built on the same escapes.
 */
#include "platform/base/echo_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/command_line.h"

namespace {

TEST(EchoText, ControlsAndBrokenUtf8BecomeHexAndTheRestStays) {
  struct Case {
    // Strings rather than char pointers, so the input with a nul inside keeps its full 12 bytes.
    std::string in, echoed;
  } cases[] = {
      {"plain text, 100% ~ok", "plain text, 100% ~ok"},
      {"", ""},
      {"two\nlines\r", "two\\x0alines\\x0d"},
      {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
      {std::string("nul\0tab\tdel\x7f", 12), "nul\\x00tab\\x09del\\x7f"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x91\x86", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x91\x86"},
      {"\xc2\x9b"
       "31m",
       "\\xc2\\x9b31m"},                                        // C1 CSI
      {"\xc2\xa0", "\xc2\xa0"},                                 // no-break space: not a control
      {"\xff\xfe", "\\xff\\xfe"},                               // never UTF-8
      {"cut \xe2\x82", "cut \\xe2\\x82"},                       // a sequence cut short
      {"\xc0\xaf \xe0\x80\xaf", "\\xc0\\xaf \\xe0\\x80\\xaf"},  // overlong forms
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},                      // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},             // beyond U+10FFFF
      {"back\\slash \"quote\"", "back\\slash \"quote\""},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::EchoText(c.in), c.echoed) << c.in;
}

TEST(EchoText, QuotedTextShowsItsEnds) {
  EXPECT_EQ(plat::QuotedText(""), "\"\"");
  // Quoted text also escapes the quote and the backslash, which EchoText leaves alone; otherwise
  // an inner quote would look like the end.
  EXPECT_EQ(plat::QuotedText(" a\"b\\c\n"), "\" a\\\"b\\\\c\\x0a\"");
}

TEST(EchoText, ErrorAndWarningLinesAreOneLineWithoutControls) {
  const std::string error = plat::ErrorLine("tool", "f.yml:1: version 1\n\x1b[31mfake", "why\r\n");
  // Line ends inside either part become hex, so the one real line end is the last character.
  EXPECT_EQ(error, "tool: error: f.yml:1: version 1\\x0a\\x1b[31mfake: why\\x0d\\x0a\n");
  EXPECT_EQ(plat::WarningLine("tool", "name \x1b]0;x\x07"), "tool: warning: name \\x1b]0;x\\x07\n");
}

}  // namespace
