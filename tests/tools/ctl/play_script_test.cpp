// The script parser of `orvalis-ctl play` and the check of each line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/ctl/play_script.h"

namespace {

using Words = std::vector<std::string>;

// Everything one call of the parser hands back, so a test can look at steps and error together. ok
// has no default and gets its value in Parse.
struct Parsed {
  bool ok;
  std::vector<ctl::PlayStep> steps;
  std::uint32_t errorLine = 0;
  std::string error;
};

Parsed Parse(std::string_view text, ctl::PlayLineCheck check = nullptr) {
  Parsed p;
  p.ok = ctl::ParsePlayScript(text, check, &p.steps, &p.errorLine, &p.error);
  return p;
}

TEST(PlayScriptTest, ParsesCommandsWaitsAndComments) {
  Parsed p = Parse(
      "# a session\n"
      "gesture BEGIN 10 20\n"
      "\n"
      "   +15   gesture PAN 11 21 args=0x10   # moving\n"
      "sleep 250\r\n"
      "+0x10 sleep 5\n"
      "+7\n"
      "\tclose");
  ASSERT_TRUE(p.ok) << p.error;
  ASSERT_EQ(p.steps.size(), 6u);
  struct Expected {
    std::uint32_t line;
    std::uint64_t delay;
    Words args;
  } expected[] = {
      {2, 0, {"gesture", "BEGIN", "10", "20"}},
      {4, 15, {"gesture", "PAN", "11", "21", "args=0x10"}},
      {5, 250, {}},
      {6, 21, {}},
      {7, 7, {}},
      {8, 0, {"close"}},
  };
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(p.steps[i].line, expected[i].line);
    EXPECT_EQ(p.steps[i].delayMs, expected[i].delay);
    EXPECT_EQ(p.steps[i].args, expected[i].args);
  }
  // The blank line still counts, and the last line needs no newline to be taken.
  Parsed last = Parse("close\n\nclose");
  ASSERT_TRUE(last.ok);
  EXPECT_EQ(last.steps.back().line, 3u);
  EXPECT_TRUE(Parse("").ok);
  EXPECT_TRUE(Parse("\n\n# nothing\n").steps.empty());
}

TEST(PlayScriptTest, ABadLineIsNamedAndNothingIsKept) {
  // 4294967296 is 2^32, one more than 32 bits hold. The explicit length 13 in the last script
  // carries the string past its NUL; a plain literal would end there and the case would test
  // nothing.
  struct Case {
    std::string script;
    std::uint32_t line;
    const char* reason;
  } cases[] = {
      {"close\nsleep\nclose\n", 2, "sleep takes one argument"},
      {"close\nsleep 1 2\n", 2, "sleep takes one argument"},
      {"sleep -1\n", 1, "bad sleep \"-1\""},
      {"sleep 4294967296\n", 1, "bad sleep"},
      {"+\nclose\n", 1, "bad wait \"\""},
      {"close\n\n+1x close\n", 3, "bad wait \"1x\""},
      {"close\nclo\x01se\n", 2, "control character 0x01"},
      {std::string("close\nclose\0x\n", 13), 2, "control character 0x00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Parsed p = Parse(c.script);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.errorLine, c.line);
    EXPECT_NE(p.error.find(c.reason), std::string::npos) << p.error;
    EXPECT_TRUE(p.steps.empty()) << "nothing of a bad script may run";
  }
}

TEST(PlayScriptTest, EveryCommandLineGoesThroughTheCheck) {
  // The lambda captures nothing and can reach this list because it is static. A static outlives a
  // run of the test, hence the clear.
  static std::vector<Words> seen;
  seen.clear();
  auto check = [](const Words& args, std::string* error) {
    seen.push_back(args);
    if (args[0] == "bad") {
      *error = "refused";
      return false;
    }
    return true;
  };
  Parsed p = Parse("+5 good 1\nsleep 3\n# bad\ngood\nbad x\ngood 2\n", check);
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.errorLine, 5u);
  EXPECT_EQ(p.error, "refused");
  // The wait +5 is stripped before the check sees the words, sleep and comments do not reach it,
  // and parsing stops at the refused line, so "good 2" is missing here.
  EXPECT_EQ(seen, (std::vector<Words>{{"good", "1"}, {"good"}, {"bad", "x"}}));
}

}  // namespace
