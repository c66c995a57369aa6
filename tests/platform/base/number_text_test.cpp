// The number rule of the command lines and scripts, by the table both tools' tests share.
#include <gtest/gtest.h>

#include "platform/base/number_text.h"
#include "support/number_cases.h"

namespace {

using number_cases::kSignedCases;
using number_cases::kUnsignedCases;

TEST(NumberText, UnsignedFieldsFollowTheTable) {
  for (const auto& c : kUnsignedCases) {
    // The starting value shows whether a refused text still wrote to the output: on refusal it
    // must remain 12345.
    std::uint64_t value = 12345;
    EXPECT_EQ(plat::ParseUnsignedNumber(c.text, c.maximum, &value), c.accepted)
        << "\"" << c.text << "\" up to " << c.maximum;
    EXPECT_EQ(value, c.accepted ? c.value : 12345u) << "\"" << c.text << "\"";
  }
}

TEST(NumberText, SignedFieldsFollowTheTable) {
  // Signed cases carry a lower limit as well as an upper one. The output follows the same rule as
  // the unsigned form and changes only when the text is accepted.
  for (const auto& c : kSignedCases) {
    std::int64_t value = 12345;
    EXPECT_EQ(plat::ParseSignedNumber(c.text, c.minimum, c.maximum, &value), c.accepted)
        << "\"" << c.text << "\" in " << c.minimum << ".." << c.maximum;
    EXPECT_EQ(value, c.accepted ? c.value : 12345) << "\"" << c.text << "\"";
  }
}

}  // namespace
