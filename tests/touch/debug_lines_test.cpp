// DebugLines: lines gathered past the buffer's size all reach the debug output, in order,
// and a text longer than the whole buffer is cut, not lost with what came before.
#include "touch/debug_lines.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/base/debug.h"

namespace {

TEST(DebugLines, LinesPastTheBufferGoOutWholeAndInOrder) {
  auto lines = std::make_unique<DebugLines>();
  std::string expected;
  plat::DebugCaptureBegin();
  for (int i = 0; i < 1000; ++i) {  // about 100 KiB: the buffer is written out once between
    const std::string text = "line " + std::to_string(i) + std::string(90, '.') + "\n";
    if (i % 2 == 0) {
      lines->Add("%s", text.c_str());
    } else {
      lines->Add(std::string_view(text));
    }
    expected += text;
    if (i == 700) {
      EXPECT_LT(plat::DebugCaptured().size(), expected.size());  // some still gathered
      EXPECT_EQ(plat::DebugCaptured(), expected.substr(0, plat::DebugCaptured().size()));
    }
  }
  lines->Flush();
  EXPECT_EQ(plat::DebugCaptureEnd(), expected);
}

TEST(DebugLines, ATextLongerThanTheBufferIsCutAfterWhatCameBefore) {
  auto lines = std::make_unique<DebugLines>();
  const std::string huge(kDebugLinesBytes + 100, 'x');
  for (const bool formatted : {false, true}) {
    plat::DebugCaptureBegin();
    lines->Add("first\n");
    if (formatted) {
      lines->Add("%s", huge.c_str());
    } else {
      lines->Add(std::string_view(huge));
    }
    lines->Flush();
    // The debug output ends a record that lacks its line end.
    EXPECT_EQ(plat::DebugCaptureEnd(), "first\n" + huge.substr(0, kDebugLinesBytes - 1) + "\n")
        << (formatted ? "formatted" : "text");
  }
}

}  // namespace
