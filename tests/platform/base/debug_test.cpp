#include "platform/base/debug.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/test_env.h"

namespace {

TEST(DebugOutput, WritesExactlyAsGivenToCaptureAndLog) {
  testing_support::TestDirs dirs;
  const std::string log = dirs.root() + "/debug.log";
  ASSERT_TRUE(plat::SetDebugLog(log));
  plat::DebugCaptureBegin();
  plat::DebugOutput(u"no line end");
  plat::DebugPrintf(u"|%d %s\n", 42, u"\u00e9t\u00e9");
  plat::DebugOutputUtf8("utf8\n");
  EXPECT_EQ(plat::DebugCaptured(), "no line end|42 \xc3\xa9t\xc3\xa9\nutf8\n");
  std::string captured = plat::DebugCaptureEnd();
  plat::CloseDebugLog();
  plat::DebugOutput(u"after close\n");
  EXPECT_EQ(testing_support::ReadFile(log), captured);
  EXPECT_EQ(plat::DebugCaptured(), "");
}

TEST(DebugOutput, LongTextIsWrittenWhole) {
  plat::DebugCaptureBegin();
  std::u16string longText(5000, u'\u20ac');
  plat::DebugOutput(longText.c_str());
  EXPECT_EQ(plat::DebugCaptureEnd().size(), 5000u * 3);
}

TEST(DebugOutput, ThreadsNeverTearLines) {
  testing_support::TestDirs dirs;
  const std::string log = dirs.root() + "/threads.log";
  ASSERT_TRUE(plat::SetDebugLog(log));
  constexpr int kThreads = 4;
  constexpr int kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i)
        plat::DebugPrintf(u"thread %d line %04d %s\n", t, i, u"................................");
    });
  }
  for (auto& th : threads) th.join();
  plat::CloseDebugLog();
  std::string text = testing_support::ReadFile(log);
  int lines = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    ASSERT_NE(end, std::string::npos);
    std::string line = text.substr(pos, end - pos);
    EXPECT_EQ(line.size(), std::string("thread 0 line 0000 ").size() + 32) << line;
    EXPECT_EQ(line.rfind("thread ", 0), 0u) << line;
    pos = end + 1;
    ++lines;
  }
  EXPECT_EQ(lines, kThreads * kLines);
}

TEST(DebugOutput, UnopenableLogIsRefused) {
  EXPECT_FALSE(plat::SetDebugLog("/nonexistent-dir/x/debug.log"));
}

}  // namespace
