#include "platform/base/debug.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "support/test_env.h"

namespace {

// Splits at line feeds and keeps empty lines. Text after the last line feed fails the test and is
// dropped from the result, since a complete record must end its line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) {
      ADD_FAILURE() << "the last record has no line end: " << text.substr(pos);
      break;
    }
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return lines;
}

// Each call is one record: the text unchanged, a line end added only where it lacks one.
TEST(DebugOutput, EachCallIsOneRecordInCaptureAndLog) {
  testing_support::TestDirs dirs;
  const std::string log = dirs.root() + "/debug.log";
  ASSERT_TRUE(plat::SetDebugLog(log));
  plat::DebugCaptureBegin();
  plat::DebugOutput(u"no line end");
  plat::DebugPrintf(u"|%d %s\n", 42, u"\u00e9t\u00e9");
  plat::DebugOutput(u"\nleading line end");
  // Even an empty text is a record: it has no line end of its own, so it comes out as one empty
  // line.
  plat::DebugOutput(u"");
  plat::DebugOutput(u"two\nlines");
  plat::DebugOutputUtf8("utf8\n");
  plat::DebugOutputUtf8("utf8 without");
  EXPECT_EQ(plat::DebugCaptured(),
            "no line end\n|42 \xc3\xa9t\xc3\xa9\n\nleading line end\n\ntwo\nlines\nutf8\n"
            "utf8 without\n");
  std::string captured = plat::DebugCaptureEnd();
  plat::CloseDebugLog();
  // By now both the capture and the log are closed, so this text must reach neither. The two
  // comparisons below would show it.
  plat::DebugOutput(u"after close\n");
  EXPECT_EQ(testing_support::ReadFile(log), captured);
  EXPECT_EQ(plat::DebugCaptured(), "");
}

// The warnings begin with a line end and have none at the end: two in a row must still
// be two lines of the log, not one.
TEST(DebugOutput, TwoConsecutiveWarningsAreOnTwoLines) {
  testing_support::TestDirs dirs;
  const std::string log = dirs.root() + "/warnings.log";
  ASSERT_TRUE(plat::SetDebugLog(log));
  // This text gets a line end added. The next one starts with its own, which yields an empty line
  // before the warning; hence the empty strings in the expected list.
  plat::DebugOutput(u"Statistics: 1 G/sec");
  plat::DebugOutput(u"\nWarning, Duplicate dwID found!");
  plat::DebugOutput(u"\nWarning, Duplicate dwID found!");
  plat::CloseDebugLog();
  EXPECT_EQ(Lines(testing_support::ReadFile(log)),
            (std::vector<std::string>{"Statistics: 1 G/sec", "", "Warning, Duplicate dwID found!",
                                      "", "Warning, Duplicate dwID found!"}));
}

TEST(DebugOutput, LongTextIsWrittenWhole) {
  plat::DebugCaptureBegin();
  // The euro sign takes three bytes in UTF-8, so 5000 of them plus the added line end give 15001
  // bytes. A fixed-size conversion buffer would cut this short.
  std::u16string longText(5000, u'\u20ac');
  plat::DebugOutput(longText.c_str());
  const std::string out = plat::DebugCaptureEnd();
  ASSERT_EQ(out.size(), 5000u * 3 + 1);
  EXPECT_EQ(out.substr(out.size() - 4), "\xe2\x82\xac\n");
}

TEST(DebugOutput, ThreadsNeverTearLines) {
  testing_support::TestDirs dirs;
  const std::string log = dirs.root() + "/threads.log";
  ASSERT_TRUE(plat::SetDebugLog(log));
  constexpr int kThreads = 4;
  constexpr int kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Half of the threads leave the line end to the debug output: it is part of the same
    // write.
    threads.emplace_back([t] {
      const char16_t* format = t % 2 ? u"thread %d line %04d %s" : u"thread %d line %04d %s\n";
      for (int i = 0; i < kLines; ++i)
        plat::DebugPrintf(format, t, i, u"................................");
    });
  }
  // The log may be closed only after every writer has finished; otherwise late records would be
  // missing from the count.
  for (auto& th : threads) th.join();
  plat::CloseDebugLog();
  const std::vector<std::string> lines = Lines(testing_support::ReadFile(log));
  for (const std::string& line : lines) {
    // Each line has the same length, because the thread number is one digit and %04d pads the line
    // number: 19 characters of prefix plus 32 dots make 51. Two mixed records would break the
    // length or the prefix.
    EXPECT_EQ(line.size(), std::string("thread 0 line 0000 ").size() + 32) << line;
    EXPECT_EQ(line.rfind("thread ", 0), 0u) << line;
  }
  EXPECT_EQ(lines.size(), std::size_t{kThreads * kLines});
}

TEST(DebugOutput, UnopenableLogIsRefused) {
  EXPECT_FALSE(plat::SetDebugLog("/nonexistent-dir/x/debug.log"));
  std::string why;
  EXPECT_FALSE(plat::CanAppendDebugLog("/nonexistent-dir/x/debug.log", &why));
  EXPECT_EQ(why, "No such file or directory");
}

// A link planted where the log goes (in a shared folder) is never followed: the file it
// points to stays as it was, and the reason says why.
TEST(DebugOutput, LogThroughASymbolicLinkIsRefused) {
  testing_support::TestDirs dirs;
  const std::string victim = dirs.root() + "/victim";
  const std::string link = dirs.root() + "/debug.log";
  testing_support::WriteFile(victim, "precious\n");
  ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
  std::string why;
  EXPECT_FALSE(plat::CanAppendDebugLog(link, &why));
  EXPECT_EQ(why, "a symbolic link, not followed");
  EXPECT_FALSE(plat::SetDebugLog(link));
  plat::DebugOutput(u"must not reach the victim");
  EXPECT_EQ(testing_support::ReadFile(victim), "precious\n");
}

// A missing log is made with the umask's mode; this user's existing log is appended to.
TEST(DebugOutput, LogIsMadeWithTheUmaskAndAppendedTo) {
  testing_support::TestDirs dirs;
  const std::string log = dirs.root() + "/debug.log";
  const mode_t old = ::umask(002);
  std::string why;
  const bool made = plat::CanAppendDebugLog(log, &why);
  ::umask(old);
  ASSERT_TRUE(made) << why;
  struct stat st;
  ASSERT_EQ(::stat(log.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0664u);
  testing_support::WriteFile(log, "earlier run\n");
  ASSERT_TRUE(plat::SetDebugLog(log));
  plat::DebugOutput(u"this run");
  plat::CloseDebugLog();
  EXPECT_EQ(testing_support::ReadFile(log), "earlier run\nthis run\n");
}

}  // namespace
