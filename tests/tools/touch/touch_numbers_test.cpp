// orvalis-touch reads its numbers by the rule orvalis-ctl follows too: the shared table
// through the options and point fields that have its ranges.
#include <gtest/gtest.h>

#include <string>

#include "support/number_cases.h"
#include "tools/touch/tool_options.h"
#include "tools/touch/touch_point_parse.h"

namespace touchtool {
namespace {

using namespace number_cases;

TEST(TouchNumbers, WaitWindowFollowsTheSharedTable) {
  int checked = 0;
  for (const UnsignedCase& c : kUnsignedCases) {
    if (c.maximum != kWaitSeconds) continue;
    ToolOptions o;
    std::string error;
    EXPECT_EQ(ParseToolOptions({"--wait-window", c.text, "send", "x=1"}, &o, &error), c.accepted)
        << "\"" << c.text << "\": " << error;
    if (c.accepted) {
      EXPECT_EQ(o.waitWindowS, c.value) << c.text;
    }
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

TEST(TouchNumbers, PointFieldsFollowTheSharedTable) {
  int checked = 0;
  for (const SignedCase& c : kSignedCases) {
    if (c.minimum != kAny32Min || c.maximum != kAny32Max) continue;
    const std::string text = "id=" + std::string(c.text);
    TouchPoint p;
    std::string error;
    EXPECT_EQ(ParseTouchPoint(text, &p, &error), c.accepted) << text << ": " << error;
    if (c.accepted) {
      EXPECT_EQ(p.dwID, static_cast<std::uint32_t>(c.value)) << text;
    }
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace touchtool
