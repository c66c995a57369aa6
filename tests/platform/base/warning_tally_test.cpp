#include "platform/base/warning_tally.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "platform/base/command_line.h"
#include "platform/base/debug.h"
#include "support/test_env.h"

namespace {

// What the process writes on stderr while the fixture lives.
class TerminalLines : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ReportRepeatedWarnings();  // counts of earlier tests are not ours
    file_ = memfd_create("stderr", 0);
    ASSERT_GE(file_, 0);
    saved_ = dup(STDERR_FILENO);
    ASSERT_GE(dup2(file_, STDERR_FILENO), 0);
    plat::SetWarningProgram("prog");
  }
  void TearDown() override {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    close(file_);
  }
  std::string Said() const {
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = pread(file_, buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0)
      text.append(buffer, static_cast<std::size_t>(n));
    return text;
  }
  int file_ = -1, saved_ = -1;
};

TEST_F(TerminalLines, ARepeatedWarningIsPrintedOnceThenWithItsCountAtTheEnd) {
  for (int i = 0; i < 124; ++i)
    plat::Warning(u"\nContacts Warning: Driver is not sending contact width and height!");
  plat::Warning("once only");
  plat::PrintWarning("other", "once only");  // another program's line is another warning
  plat::PrintWarning("other", "once only");
  EXPECT_EQ(Said(),
            "prog: warning: Contacts Warning: Driver is not sending contact width and height!\n"
            "prog: warning: once only\n"
            "other: warning: once only\n");
  plat::ReportRepeatedWarnings();
  EXPECT_EQ(Said().substr(Said().find("other: warning: once only\n") + 26),
            "prog: warning: Contacts Warning: Driver is not sending contact width and height! "
            "(124 times)\n"
            "other: warning: once only (2 times)\n");
}

// A text from outside (a file name) is counted as given and shown echoed, now and at
// the end.
TEST_F(TerminalLines, AWarningsControlCharactersAreEchoed) {
  plat::Warning("file \x1b[31mred");
  plat::Warning("file \x1b[31mred");
  plat::ReportRepeatedWarnings();
  EXPECT_EQ(Said(),
            "prog: warning: file \\x1b[31mred\nprog: warning: file \\x1b[31mred (2 times)\n");
}

TEST_F(TerminalLines, DebugOutputReachesStderrOnlyWhenItIsTheLog) {
  plat::DebugOutputUtf8("to the log only");
  EXPECT_EQ(Said(), "");
  ASSERT_TRUE(plat::SetDebugLog(plat::kDebugToStderr));
  plat::DebugOutputUtf8("to stderr");
  plat::CloseDebugLog();
  plat::DebugOutputUtf8("nowhere again");
  // A warning from the platform is a record and a terminal line.
  testing_support::TestDirs dirs;
  ASSERT_TRUE(plat::SetDebugLog(dirs.root() + "/debug.log"));
  plat::DebugWarning("the settings file is locked");
  plat::CloseDebugLog();
  EXPECT_EQ(Said(), "to stderr\nprog: warning: the settings file is locked\n");
  EXPECT_EQ(testing_support::ReadFile(dirs.root() + "/debug.log"), "the settings file is locked\n");
}

}  // namespace
