// orvalis-ctl reads its numbers by the rule orvalis-touch follows too: the shared table
// through the gesture fields that have its ranges.
#include <gtest/gtest.h>

#include <string>

#include "support/number_cases.h"
#include "tools/ctl/gesture_args.h"

namespace ctl {
namespace {

using namespace number_cases;

TEST(CtlNumbers, GestureOptionsFollowTheSharedTable) {
  int checked = 0;
  for (const UnsignedCase& c : kUnsignedCases) {
    // The row's maximum picks the field: kAnyU64 rows go through args=, kAnyU32 rows through
    // flags=. Rows limited to kWaitSeconds are skipped.
    const bool args = c.maximum == kAnyU64;
    if (!args && c.maximum != kAnyU32) continue;
    const std::string word = (args ? "args=" : "flags=") + std::string(c.text);
    plat::GestureRecord r{};
    std::string error;
    EXPECT_EQ(ParseGestureArgs({"PAN", "0", "0", word}, &r, &error), c.accepted) << word;
    if (c.accepted) {
      EXPECT_EQ(args ? r.arguments : r.flags, c.value) << word;
    }
    ++checked;
  }
  // Without this, a change to the table's ranges could leave no matching row and the test would
  // still pass.
  EXPECT_GT(checked, 0);
}

TEST(CtlNumbers, GestureCoordinatesFollowTheSharedTable) {
  int checked = 0;
  for (const SignedCase& c : kSignedCases) {
    // Only rows with exactly the 16-bit range apply: 32767 must be stored in r.x, while 32768 must
    // be refused.
    if (c.minimum != kCoordMin || c.maximum != kCoordMax) continue;
    plat::GestureRecord r{};
    std::string error;
    EXPECT_EQ(ParseGestureArgs({"PAN", c.text, "0"}, &r, &error), c.accepted) << c.text;
    if (c.accepted) {
      EXPECT_EQ(r.x, c.value) << c.text;
    }
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace ctl
