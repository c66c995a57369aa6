// The arguments of `orvalis-ctl gesture` and the check `play` makes of each script line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/ctl/commands.h"
#include "tools/ctl/gesture_args.h"
#include "tools/ctl/play_script.h"

namespace {

using Words = std::vector<std::string>;

TEST(GestureArgsTest, FillsTheRecord) {
  plat::GestureRecord r{};
  std::string error;
  // The values are chosen to show lost bits: args needs all 64, and seq lies above the largest
  // signed 32-bit number. 0x100 must come out as 256.
  ASSERT_TRUE(ctl::ParseGestureArgs(
      {"PAN", "-12", "0x100", "flags=0x2", "args=0xFFFFFFFF00000001", "inst=7", "seq=0xABCDEF01"},
      &r, &error))
      << error;
  EXPECT_EQ(r.size, 48u);
  EXPECT_EQ(r.id, 4u);
  EXPECT_EQ(r.x, -12);
  EXPECT_EQ(r.y, 256);
  EXPECT_EQ(r.flags, 2u);
  EXPECT_EQ(r.arguments, 0xFFFFFFFF00000001ull);
  EXPECT_EQ(r.instanceId, 7u);
  EXPECT_EQ(r.sequenceId, 0xABCDEF01u);
  EXPECT_EQ(r.target, 0u);

  // Kinds can be given by name, in lower case too as "dm" shows, or as a number, which need not
  // have a name: 7 is taken as it is. 4294967295 is the largest that fits.
  struct Kind {
    const char* word;
    std::uint32_t id;
  } kinds[] = {{"BEGIN", 1},
               {"END", 2},
               {"PAN", 4},
               {"ROTATE", 5},
               {"SCROLL", 8},
               {"HOLD", 9},
               {"SELECT", 10},
               {"DSELECT", 11},
               {"DM", 12},
               {"dm", 12},
               {"7", 7},
               {"0x20", 32},
               {"4294967295", 4294967295u}};
  // The record from the parse above is reused with flags still 2, so the check for 0 proves that
  // each parse clears what its arguments leave out.
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.word);
    ASSERT_TRUE(ctl::ParseGestureArgs({k.word, "0", "0"}, &r, &error)) << error;
    EXPECT_EQ(r.id, k.id);
    EXPECT_EQ(r.flags, 0u) << "fields left out are 0";
  }
}

TEST(GestureArgsTest, RefusesBadArguments) {
  // Several rows sit one step past a limit: 4294967296 is 2^32, and 32768 and -32769 just miss the
  // 16-bit range.
  struct Case {
    Words args;
    const char* reason;
  } cases[] = {
      {{"PAN", "1"}, "needs KIND X Y"},
      {{"PANS", "1", "2"}, "unknown gesture kind \"PANS\""},
      {{"4294967296", "1", "2"}, "unknown gesture kind"},
      {{"PAN", "32768", "2"}, "bad X \"32768\""},
      {{"PAN", "1", "-32769"}, "bad Y"},
      {{"PAN", "1", "2", "flag=1"}, "unknown argument \"flag=1\""},
      {{"PAN", "1", "2", "flags"}, "unknown argument"},
      {{"PAN", "1", "2", "flags=0x100000000"}, "bad flags value"},
      {{"PAN", "1", "2", "inst=1", "inst=2"}, "inst= given twice"},
      {{"PAN", "1", "2", "args=-1"}, "bad args value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    plat::GestureRecord r{};
    // A marker that a failed parse must not overwrite. Most rows begin with a valid PAN, so
    // storing the kind before checking the rest would leave 4 here.
    r.id = 99;
    std::string error;
    EXPECT_FALSE(ctl::ParseGestureArgs(c.args, &r, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(r.id, 99u) << "the record is left alone";
  }
}

// Fills the function slot of each table row; the tests look only at the check's result and its
// error text.
int Unused(const std::string&, const std::vector<std::string>&) {
  return 0;
}

bool Check(const Words& args, std::string* error) {
  static const ctl::CtlCommand table[] = {
      {"close", "", "", Unused}, {"gesture", "", "", Unused}, {"play", "", "", Unused}};
  // The 3 is the number of rows in the table and must change with it.
  return ctl::CheckPlayLine(table, 3, args, error);
}

TEST(PlayLineCheckTest, KnowsTheCommandsAndChecksGestures) {
  std::string error;
  EXPECT_TRUE(Check({"gesture", "HOLD", "5", "5"}, &error)) << error;
  EXPECT_TRUE(Check({"close"}, &error)) << error;
  EXPECT_FALSE(Check({"gesture", "HOLD", "5"}, &error));
  // The reason from ParseGestureArgs comes back with the command's name in front.
  EXPECT_EQ(error, "gesture: needs KIND X Y");
  EXPECT_FALSE(Check({"gestur", "HOLD", "5", "5"}, &error));
  // The same string is used throughout, so exact comparison also shows that a new error replaces
  // the old one.
  EXPECT_EQ(error, "unknown command \"gestur\"");
  // play is in the table, yet a script line may not use it, so one script cannot start another.
  EXPECT_FALSE(Check({"play", "other.txt"}, &error));
  EXPECT_EQ(error, "play cannot run inside a script");
}

}  // namespace
