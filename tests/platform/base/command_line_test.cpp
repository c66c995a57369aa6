// The option table the three programs share: one row gives the parse, the errors and the
// --help line.
#include "platform/base/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The target of the setters in kRows. Each default differs from what the tests pass in, so a
// changed field shows that its setter ran.
struct Opts {
  bool help = false;
  bool quiet = false;
  std::string name = "default";
  std::uint32_t count = 0;
  plat::Size size;
};
using Row = plat::Option<Opts>;
// The columns are the option, its value's name in the help, its name in errors, the help text and
// the setter. The count's 2, 9 and " items" give the range and the "(2 to 9 items)" of its error.
// The last true on --help ends the parse there.
constexpr Row kRows[] = {
    {"--name", "NAME", "a name", "the name\nsecond line", plat::SetNonEmpty<&Opts::name>},
    {"--count", "N", "a count", "how many", plat::SetNumber<&Opts::count>, false, 2, 9, " items"},
    {"--size", "WxH", "WxH", "the size", plat::SetSize<&Opts::size>},
    {"--quiet", nullptr, nullptr, "say less", plat::SetTrue<&Opts::quiet>},
    {"-q", nullptr, nullptr, nullptr, plat::SetTrue<&Opts::quiet>},
    {"--help", nullptr, nullptr, "this text", plat::SetTrue<&Opts::help>, true},
};

struct Parsed {
  bool ok;
  Opts opts;
  std::string error;
  std::vector<std::string> rest;
};
Parsed Parse(std::vector<std::string> args) {
  Parsed p;
  plat::ArgReader reader(std::move(args));
  // The parser takes a list of tables; this one has a single entry.
  const std::span<const Row> tables[] = {kRows};
  p.ok = plat::ParseOptions<Opts>(tables, &reader, &p.opts, &p.error);
  // Read after the parse, because the reader then holds only what the parser did not consume.
  p.rest = reader.Rest();
  return p;
}

// Covers both "--name=x" and the two-argument form. The parse stops at "cmd", so the later --quiet
// stays in the rest although the table knows it.
TEST(OptionTable, ValuesFlagsAndTheFirstArgumentThatIsNoOption) {
  const Parsed p =
      Parse({"--name=x", "-q", "--count", "0x3", "--size", "16384x2", "cmd", "--quiet"});
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.opts.name, "x");
  EXPECT_TRUE(p.opts.quiet);
  EXPECT_EQ(p.opts.count, 3u);
  EXPECT_EQ(p.opts.size.width, 16384);
  EXPECT_EQ(p.opts.size.height, 2);
  EXPECT_EQ(p.rest, (std::vector<std::string>{"cmd", "--quiet"}));  // the command's own

  // An unknown option after --help is no error, since it is never looked at.
  const Parsed help = Parse({"--help", "--bogus"});
  ASSERT_TRUE(help.ok) << help.error;
  EXPECT_TRUE(help.opts.help);
  EXPECT_EQ(help.rest, (std::vector<std::string>{"--bogus"}));
}

TEST(OptionTable, ErrorsNameTheOptionAndTheValue) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--bogus"}, "unknown option \"--bogus\""},
      {{"--name"}, "--name needs a name"},
      {{"--name="}, "--name: empty name"},
      {{"--quiet=1"}, "--quiet takes no value"},
      {{"--count", "1"}, "--count: bad count \"1\" (2 to 9 items)"},
      {{"--count", "10"}, "--count: bad count \"10\" (2 to 9 items)"},
      {{"--size", "16385x1"}, "--size: bad size \"16385x1\""},
      {{"--size", "8x0x10"}, "--size: bad size \"8x0x10\""},
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.args);
    EXPECT_FALSE(p.ok) << c.args[0];
    // Only the start is compared, so an error may carry more text after it.
    EXPECT_EQ(p.error.rfind(c.error, 0), 0u) << p.error;
  }
}

TEST(OptionTable, HelpListsEachRowButTheSynonyms) {
  // Help texts start at column 14: "  --name NAME " fills it exactly, and the second line of a
  // text is indented by as many spaces. The -q row has no help text and is left out.
  EXPECT_EQ(plat::OptionHelp(std::span<const Row>(kRows), 14),
            "  --name NAME the name\n"
            "              second line\n"
            "  --count N   how many\n"
            "  --size WxH  the size\n"
            "  --quiet     say less\n"
            "  --help      this text\n");
}

}  // namespace
