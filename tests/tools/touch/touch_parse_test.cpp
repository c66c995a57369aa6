// The POINT syntax, the touch script format and the command line of orvalis-touch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/touch/commands/subcommand.h"
#include "tools/touch/tool_options.h"
#include "tools/touch/touch_point_parse.h"
#include "tools/touch/touch_script.h"

namespace touchtool {
namespace {

// Decimal and 0x forms are mixed on purpose, since the same number reader has to take both in any
// field. The two property fields have no name in the text and are expected to stay zero.
TEST(TouchPointParse, ReadsEveryFieldInTouchPointUnits) {
  TouchPoint p;
  std::string error;
  ASSERT_TRUE(ParseTouchPoint("x=-8,y=0x640,id=5,flags=MV+PR,mask=4,cx=40,cy=0x28,time=99,src=7",
                              &p, &error))
      << error;
  EXPECT_EQ(p.x, -8);
  // 0x640 is 6*256 + 4*16 = 1600, so a hex coordinate ends up as the same plain integer a decimal
  // one would.
  EXPECT_EQ(p.y, 1600);
  EXPECT_EQ(p.dwID, 5u);
  // Names joined by + are ORed together: MV and PR give 0x11.
  EXPECT_EQ(p.dwFlags, 0x11u);
  EXPECT_EQ(p.dwMask, 4u);
  EXPECT_EQ(p.cxContact, 40u);
  EXPECT_EQ(p.cyContact, 40u);
  EXPECT_EQ(p.dwTime, 99u);
  EXPECT_EQ(p.hSource, 7u);
  EXPECT_EQ(p.dwPropertyOffset, 0u);
  EXPECT_EQ(p.cbProperty, 0u);
}

// A value may use the signed or the unsigned 32-bit range whatever the field's own type is. The -1
// for id is kept as its bit pattern, 0xFFFFFFFF, and cx takes 0xFFFFFFFF directly. Wrapping stops
// there: 0x100000000 needs a 33rd bit and is refused in the error test below.
TEST(TouchPointParse, FieldsLeftOutAreZeroAndValuesWrapTo32Bits) {
  TouchPoint p;
  std::string error;
  ASSERT_TRUE(ParseTouchPoint("cx=0xFFFFFFFF,id=-1", &p, &error)) << error;
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.dwFlags, 0u);
  EXPECT_EQ(p.cxContact, 0xFFFFFFFFu);
  EXPECT_EQ(p.dwID, 0xFFFFFFFFu);
}

// Flags may be given as names or as one number, decimal or hex. The plain 6 equals DN and UP
// together, 0x2 | 0x4.
TEST(TouchPointParse, FlagNamesAndNumbers) {
  struct Case {
    const char* text;
    std::uint32_t flags;
  } cases[] = {{"DN", 0x2},        {"UP", 0x4}, {"MV+PR", 0x11}, {"CL+SM+PM+PN+NC+IR", 0x30E8},
               {"0x2004", 0x2004}, {"6", 6}};
  for (const Case& c : cases) {
    std::uint32_t flags = 0;
    std::string error;
    EXPECT_TRUE(ParseTouchFlags(c.text, &flags, &error)) << c.text << ": " << error;
    EXPECT_EQ(flags, c.flags) << c.text;
  }
}

// Each row looks for a fragment of the message, so the wording around it can change but the quoted
// field or value has to stay. An empty text is an error although a single field may be left out,
// and the gap in "x=1,,y=2" is refused, not skipped. "12a" shows that a number has to use up its
// whole text.
TEST(TouchPointParse, ErrorsNameTheFieldOrValue) {
  struct Case {
    const char* text;
    const char* mentions;
  } cases[] = {
      {"", "empty point"},
      {"x=1,z=2", "\"z\""},
      {"x=1,x=2", "given twice"},
      {"x=12a", "\"12a\""},
      {"x=0x100000000", "\"0x100000000\""},
      {"flags=DN+XX", "\"XX\""},
      {"x=1,,y=2", "not name=value"},
      {"x", "not name=value"},
  };
  for (const Case& c : cases) {
    TouchPoint p;
    std::string error;
    EXPECT_FALSE(ParseTouchPoint(c.text, &p, &error)) << c.text;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << c.text << " gave: " << error;
  }
}

// Six lines give four steps, as the comment and the blank line add none. The script also mixes in
// a CRLF ending, leading blanks, a tab as separator and a last line with no newline, all of which
// have to be accepted.
TEST(TouchScript, ParsesFramesBytesDelaysAndComments) {
  const char* script =
      "# a tap\n"
      "\n"
      "frame x=400,y=800,id=1,flags=DN\n"
      "+25 frame x=404,y=800,id=1,flags=MV x=10,y=10,id=2,flags=DN\r\n"
      "  +5\tbytes 45\n"
      "bytes 0";
  std::vector<ScriptStep> steps;
  int line = 0;
  std::string error;
  ASSERT_TRUE(ParseTouchScript(script, &steps, &line, &error)) << error;
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[0].line, 3);
  EXPECT_EQ(steps[0].delayMs, 0u);
  ASSERT_EQ(steps[0].points.size(), 1u);
  EXPECT_EQ(steps[0].points[0].x, 400);
  EXPECT_EQ(steps[1].delayMs, 25u);
  ASSERT_EQ(steps[1].points.size(), 2u);
  EXPECT_EQ(steps[1].points[1].dwID, 2u);
  EXPECT_TRUE(steps[2].rawBytes);
  EXPECT_EQ(steps[2].bytes, 45u);
  EXPECT_EQ(steps[2].delayMs, 5u);
  EXPECT_EQ(steps[2].line, 5);
  // A raw step of 0 bytes is valid, so rawBytes has to tell the two kinds of step apart; a count
  // of zero cannot.
  EXPECT_TRUE(steps[3].rawBytes);
  EXPECT_EQ(steps[3].bytes, 0u);
}

// The limits are probed one past their end: 705 bytes against 704, and 17 points against 16. A
// count left out gives the same range message as a bad one. "+-3" is refused because a delay takes
// no sign after its plus.
TEST(TouchScript, ErrorsNameTheLine) {
  struct Case {
    const char* script;
    int line;
    const char* mentions;
  } cases[] = {
      {"frame x=1\nframe y=2,q=3\n", 2, "\"q\""},
      {"# c\n\nbytes 705\n", 3, "0 to 704"},
      {"bytes\n", 1, "0 to 704"},
      {"frame\n", 1, "1 to 16"},
      {"frame x=1 x=1 x=1 x=1 x=1 x=1 x=1 x=1 x=1 x=1 x=1 x=1 x=1 x=1 x=1 x=1 x=1\n", 1, "not 17"},
      {"tap x=1\n", 1, "\"tap\""},
      {"+x frame x=1\n", 1, "\"+x\""},
      {"+5\n", 1, "followed by"},
      {"frame x=1\r\n+-3 bytes 1\n", 2, "delay"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptStep> steps;
    int line = 0;
    std::string error;
    EXPECT_FALSE(ParseTouchScript(c.script, &steps, &line, &error)) << c.script;
    // The line is an output of the failed parse too. For "# c", a blank and "bytes 705" it has to
    // be 3, with the skipped lines counted.
    EXPECT_EQ(line, c.line) << c.script;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << c.script << " gave: " << error;
  }
}

TEST(TouchToolOptions, ReadsSourcesAndOptions) {
  ToolOptions o;
  std::string error;
  ASSERT_TRUE(
      ParseToolOptions({"--companion", "--wait-window", "3", "--gestures", "--screen", "1920x1080",
                        "--class", "Other", "--evemu", "a.events", "--desc", "a.desc", "--fast"},
                       &o, &error))
      << error;
  EXPECT_TRUE(o.companion);
  EXPECT_EQ(o.waitWindowS, 3u);
  EXPECT_TRUE(o.gestures);
  EXPECT_EQ(o.screen.width, 1920);
  EXPECT_EQ(o.screen.height, 1080);
  EXPECT_EQ(o.className, "Other");
  EXPECT_EQ(o.source, SourceKind::kReplay);
  EXPECT_EQ(o.path, "a.events");
  EXPECT_EQ(o.descPath, "a.desc");
  EXPECT_TRUE(o.fast);

  // The same object is parsed into again. The first run left 1920x1080 and the class Other in it,
  // and the checks below expect 800 and OrvalisViewClass, so the parser has to start from the
  // defaults and not merge into what it is given.
  ASSERT_TRUE(ParseToolOptions({"send", "x=1", "id=2"}, &o, &error)) << error;
  EXPECT_EQ(o.source, SourceKind::kSendPoints);
  EXPECT_EQ(o.points, (std::vector<std::string>{"x=1", "id=2"}));
  EXPECT_EQ(o.screen.width, 800);
  EXPECT_EQ(o.className, "OrvalisViewClass");

  ASSERT_TRUE(ParseToolOptions({"send", "--bytes", "45"}, &o, &error)) << error;
  EXPECT_EQ(o.source, SourceKind::kSendBytes);
  EXPECT_EQ(o.bytes, 45u);
}

// --replay and --evemu are one source; a recording run feeds OrvalisView only with --feed.
TEST(TouchToolOptions, ReplayAndRecordingOptions) {
  ToolOptions o;
  std::string error;
  ASSERT_TRUE(ParseToolOptions({"--replay", "r.yml", "--device-index", "2", "--verbose", "--record",
                                "o.yml", "--record-format", "yaml"},
                               &o, &error))
      << error;
  EXPECT_EQ(o.source, SourceKind::kReplay);
  EXPECT_EQ(o.path, "r.yml");
  EXPECT_EQ(o.deviceIndex, 2);
  EXPECT_TRUE(o.verbose);
  EXPECT_EQ(o.recordPath, "o.yml");
  EXPECT_EQ(o.recordFormat, RecordFormat::kLibinputYaml);
  // Recording alone turns feeding off; the run below adds --feed and turns it on again, and a run
  // without --record feeds without being asked.
  EXPECT_FALSE(FeedsViewer(o));

  ASSERT_TRUE(
      ParseToolOptions({"--record", "o", "--feed", "--gestures", "--device", "/dev/x"}, &o, &error))
      << error;
  // No --record-format this time, so the format goes back to evemu although the previous parse
  // into this object chose yaml.
  EXPECT_EQ(o.recordFormat, RecordFormat::kEvemu);
  EXPECT_TRUE(FeedsViewer(o));
  ASSERT_TRUE(ParseToolOptions({"--evemu", "r.events"}, &o, &error)) << error;
  EXPECT_EQ(o.source, SourceKind::kReplay);
  // -1 stands for no --device-index given; the 2 of the first parse must not survive.
  EXPECT_EQ(o.deviceIndex, -1);
  EXPECT_TRUE(FeedsViewer(o));
}

// An attached value is what follows the equals sign, and it may be empty. "--class=" therefore
// fails for an empty name, while a bare "--screen" fails for a missing value. An unknown option is
// quoted without its value, "--bogus" and not "--bogus=1".
TEST(TouchToolOptions, LongOptionsTakeTheirValueAttachedOrNext) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    const char* mentions;  // in the error when !ok
  } cases[] = {
      {{"--screen=1024x600", "--class=Other", "--evemu=a.events", "--desc=a.desc"}, true, ""},
      {{"--screen", "1024x600", "--class", "Other", "--evemu", "a.events", "--desc", "a.desc"},
       true,
       ""},
      {{"--wait-window=0", "send", "--bytes=45"}, true, ""},
      {{"--screen"}, false, "--screen needs WxH"},
      {{"send", "x=1", "--screen"}, true, ""},  // send takes the rest as points
      {{"--screen=", "send", "x=1"}, false, "bad size \"\""},
      {{"--class=", "send", "x=1"}, false, "empty class name"},
      {{"--fast=1", "--evemu", "a"}, false, "--fast takes no value"},
      {{"--bogus=1", "send", "x=1"}, false, "unknown argument \"--bogus\""},
  };
  for (const Case& c : cases) {
    ToolOptions o;
    std::string error;
    // This has to be an assertion that stops the test: the field checks below mean something only
    // when the parse ended as the row says.
    ASSERT_EQ(ParseToolOptions(c.args, &o, &error), c.ok) << c.args[0] << ": " << error;
    if (!c.ok) {
      EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
      continue;
    }
    // The source kind tells which rows these are. A new accepted row has to fit the values checked
    // in its branch, or get a branch of its own.
    if (o.source == SourceKind::kReplay) {
      EXPECT_EQ(o.screen.width, 1024);
      EXPECT_EQ(o.screen.height, 600);
      EXPECT_EQ(o.className, "Other");
      EXPECT_EQ(o.path, "a.events");
      EXPECT_EQ(o.descPath, "a.desc");
    } else if (o.source == SourceKind::kSendBytes) {
      EXPECT_EQ(o.waitWindowS, 0u);
      EXPECT_EQ(o.bytes, 45u);
    } else {
      // After send, "--screen" is kept as point text and not read as an option. It gets through
      // here because the parser does not check the point syntax itself.
      EXPECT_EQ(o.points, (std::vector<std::string>{"x=1", "--screen"}));
    }
  }
}

// Besides bad values, these rows cover options that are fine alone but wrong together, such as
// --desc without a replay or --gestures on a recording that feeds nothing. Sizes are decimal only:
// "0x480" is refused here although point fields take hex.
TEST(TouchToolOptions, WrongUsageSaysWhat) {
  struct Case {
    std::vector<std::string> args;
    const char* mentions;
  } cases[] = {
      {{}, "no source"},
      {{"--evemu"}, "needs"},
      {{"--evemu", "a", "--script", "b"}, "one source"},
      {{"--screen", "800", "send", "x=1"}, "\"800\""},
      {{"--screen", "0x480", "send", "x=1"}, "\"0x480\""},
      {{"--wait-window", "-1", "send", "x=1"}, "\"-1\""},
      {{"--desc", "d", "send", "x=1"}, "--desc goes with --replay"},
      {{"--fast", "send", "x=1"}, "--fast goes with"},
      {{"send"}, "1 to 16"},
      {{"send", "--bytes", "705"}, "0 to 704"},
      {{"send", "--bytes"}, "0 to 704"},
      {{"--bogus"}, "\"--bogus\""},
      {{"--device-index", "1", "--script", "s"}, "--device-index goes with --replay"},
      {{"--device-index", "x", "--replay", "r"}, "bad device number \"x\""},
      {{"--record", "o", "send", "x=1"}, "record takes --device, --replay or --script"},
      {{"--record", "r", "--replay", "r"}, "the file being replayed"},
      {{"--record-format", "yaml", "--replay", "r"}, "--record-format goes with --record"},
      {{"--record-format", "json", "--record", "o", "--replay", "r"}, "not evemu or yaml"},
      {{"--feed", "--replay", "r"}, "--feed goes with --record"},
      {{"--gestures", "--record", "o", "--replay", "r"}, "--gestures feeds OrvalisView"},
  };
  for (const Case& c : cases) {
    ToolOptions o;
    std::string error;
    // The first row has no arguments at all, so args[0] cannot be used as the failure message here
    // as the other loops do.
    EXPECT_FALSE(ParseToolOptions(c.args, &o, &error));
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
}

// The subcommand first, or the older form with an option in its place: the same run.
TEST(TouchToolOptions, SubcommandsAndTheirOlderFormsReadAlike) {
  struct Case {
    std::vector<std::string> subcommand;
    std::vector<std::string> older;
    const char* command;
  } cases[] = {
      {{"feed", "--replay", "r"}, {"--replay", "r"}, "feed"},
      {{"check", "--json", "-", "--replay", "r"},
       {"--check", "--json", "-", "--replay", "r"},
       "check"},
      {{"check", "r"}, {"--check", "--replay", "r"}, "check"},
      {{"describe", "r"}, {"--describe", "--evemu", "r"}, "describe"},
      {{"record", "--script", "s", "o"}, {"--record", "o", "--script", "s"}, "record"},
      {{"record", "--record=o", "--feed", "--gestures", "--script", "s"},
       {"--feed", "--gestures", "--record", "o", "--script", "s"},
       "record"},
      {{"send", "x=1", "--screen"}, {"send", "x=1", "--screen"}, "send"},
      {{"feed", "--companion", "send", "--bytes", "3"},
       {"--companion", "send", "--bytes", "3"},
       "send"},
  };
  for (const Case& c : cases) {
    // The trace reads the first two words, so a subcommand row needs at least two.
    SCOPED_TRACE(c.subcommand[0] + " " + c.subcommand[1]);
    ToolOptions a, b;
    std::string error;
    ASSERT_TRUE(ParseToolOptions(c.subcommand, &a, &error)) << error;
    ASSERT_TRUE(ParseToolOptions(c.older, &b, &error)) << error;
    // A null command would crash the name comparison that follows, so the test stops here instead.
    ASSERT_NE(a.command, nullptr);
    EXPECT_STREQ(a.command->name, c.command);
    // Comparing pointers asks for the same Subcommand object from both spellings, not just an
    // equal name. In the last row the word send replaces the feed before it, so both sides end up
    // as send.
    EXPECT_EQ(a.command, b.command);
    EXPECT_EQ(a.source, b.source);
    EXPECT_EQ(a.path, b.path);
    EXPECT_EQ(a.recordPath, b.recordPath);
    EXPECT_EQ(a.jsonPath, b.jsonPath);
    EXPECT_EQ(a.points, b.points);
    EXPECT_EQ(a.bytes, b.bytes);
    EXPECT_EQ(FeedsViewer(a), FeedsViewer(b));
    EXPECT_EQ(a.gestures, b.gestures);
    EXPECT_EQ(a.companion, b.companion);
  }
}

// COMMAND --help is the subcommand's own help, send's too (it takes the rest as points).
TEST(TouchToolOptions, HelpAfterASubcommandIsItsOwn) {
  for (const char* name : {"check", "send", "record"}) {
    ToolOptions o;
    std::string error;
    // "check" with no source would otherwise be a usage error. Help has to succeed before the
    // sources are checked.
    ASSERT_TRUE(ParseToolOptions({name, "--help"}, &o, &error)) << error;
    EXPECT_TRUE(o.help);
    ASSERT_NE(o.command, nullptr);
    EXPECT_STREQ(o.command->name, name);
  }
}

// A file named alone is a recording, a character device a live device.
TEST(TouchToolOptions, AFileAloneIsARecordingOrADevice) {
  ToolOptions o;
  std::string error;
  // /dev/null is a character device that is present on a Linux system, so the test needs no touch
  // hardware.
  ASSERT_TRUE(ParseToolOptions({"describe", "/dev/null"}, &o, &error)) << error;
  EXPECT_EQ(o.source, SourceKind::kDevice);
  // The path does not exist and parsing still succeeds, so a missing file is not an error at this
  // stage.
  ASSERT_TRUE(ParseToolOptions({"check", "/no/such.evemu"}, &o, &error)) << error;
  EXPECT_EQ(o.source, SourceKind::kReplay);
  EXPECT_EQ(o.path, "/no/such.evemu");
}

// The older spellings obey the same limits: --check refuses --gestures, and a line with no command
// counts as feed, which refuses --json. A bare file name works for check and describe but not for
// feed. The size 16385 is one past the limit.
TEST(TouchToolOptions, EachSubcommandTakesOnlyItsOwnOptions) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"check", "--companion", "r"}, "--companion does not go with check"},
      {{"--check", "--gestures", "--replay", "r"}, "--gestures does not go with check"},
      {{"describe", "--json", "-", "r"}, "--json does not go with describe"},
      {{"--describe", "--record", "o", "--replay", "r"}, "--record does not go with describe"},
      {{"--json", "-", "--replay", "r"}, "--json does not go with feed"},
      {{"check", "--feed", "--record", "o", "r"}, "--feed does not go with check"},
      {{"describe", "a", "b"}, "give one source only"},
      {{"describe", "--script", "s"}, "describe takes --device or --replay"},
      {{"feed", "r"}, "unknown argument \"r\""},
      {{"record", "--replay", "r"}, "record needs the FILE to write"},
      {{"record", "--replay", "r", "a", "b"}, "one file"},
      {{"check", "--bogus", "r"}, "unknown argument \"--bogus\""},
      {{"send"}, "1 to 16"},
      {{"--screen", "16385x10", "send", "x=1"}, "1 to 16384"},
  };
  for (const Case& c : cases) {
    ToolOptions o;
    std::string error;
    EXPECT_FALSE(ParseToolOptions(c.args, &o, &error)) << c.args[0];
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

// The help lists every subcommand and every option of their tables; a synonym stays out.
TEST(TouchToolOptions, HelpComesFromTheTables) {
  const std::string help = ToolUsage();
  for (const Subcommand& command : Subcommands()) {
    // The newline and two blanks tie the match to the start of a help line, so a command name
    // inside a sentence does not count.
    const std::string line = std::string("\n  ") + command.name;
    const std::size_t at = help.find(line);
    ASSERT_NE(at, std::string::npos) << command.name;
    // The name has to end here; otherwise a longer command that starts with the same letters would
    // pass for it.
    EXPECT_TRUE(help[at + line.size()] == ' ' || help[at + line.size()] == '\n') << command.name;
    const std::string own = SubcommandUsage(command);
    for (OptionTable table : command.tables()) {
      for (const ToolOption& row : table) {
        // A row without help text is left out of the listing on purpose, so there is nothing to
        // look for.
        if (!row.help) continue;
        EXPECT_NE(help.find(std::string("  ") + row.name), std::string::npos) << row.name;
        // The source table is recognised by its address. A command whose only source is send does
        // not have to list those options in its own help, but the check above has already required
        // them in the full help.
        if (table.data() == SourceOptions().data() && command.sources == kTakesSend) continue;
        EXPECT_NE(own.find(std::string("  ") + row.name), std::string::npos)
            << command.name << " " << row.name;
      }
    }
  }
  // --evemu still parses as --replay, as the tests above show, but it must not appear in the help.
  EXPECT_EQ(help.find("--evemu"), std::string::npos);
}

}  // namespace
}  // namespace touchtool
