/*
 * Checks that an output file is written under a staging name and takes the target's name only on
 * Commit. Each test works in its own folder and compares both the target's content and the list of
 * names left there, so a forgotten staging file fails it too. The staging file is either the
 * default kind, dropped when the object goes away uncommitted, or a ".partial" file that can be
 * followed while it grows. The null device is the exception and is written directly.
 */
#include "platform/base/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_env.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;

class OutputFileTest : public ::testing::Test {
 protected:
  // A folder of its own below the root, so the victim files placed beside it do not show up in
  // Names.
  std::string Dir() const { return dirs_.root() + "/out"; }
  std::string Target() const { return Dir() + "/result.txt"; }
  void SetUp() override { fs::create_directories(Dir()); }
  // Every name in the target's folder, the staging files included.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    // The iterator skips only "." and "..", so names with a leading dot are listed too. Its order
    // is unspecified, hence the sort.
    for (const auto& e : fs::directory_iterator(Dir())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  testing_support::TestDirs dirs_;
};

TEST_F(OutputFileTest, NeverWritesThroughALinkPlantedAtTheTarget) {
  // Another user's link at the target, pointing at a file the writer could write.
  const std::string victim = dirs_.root() + "/victim";
  WriteFile(victim, "precious\n");
  ::chmod(victim.c_str(), 0600);
  ASSERT_EQ(::symlink(victim.c_str(), Target().c_str()), 0);

  std::string error;
  ASSERT_TRUE(plat::WriteOutputFile(Target(), "new content\n", &error)) << error;

  EXPECT_EQ(ReadFile(victim), "precious\n");
  // The link itself was replaced by a regular file; what it pointed to was not touched.
  EXPECT_FALSE(fs::is_symlink(Target()));
  EXPECT_EQ(ReadFile(Target()), "new content\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"result.txt"});
}

TEST_F(OutputFileTest, TheTargetChangesOnlyWhenTheFileIsComplete) {
  WriteFile(Target(), "old\n");
  std::string error;
  {
    // The inner scope matters: leaving it destroys the uncommitted file, and the checks after it
    // look at what that leaves behind.
    plat::OutputFile file;
    ASSERT_TRUE(file.Open(Target(), &error)) << error;
    std::fputs("half", file.Stream());
    // Text put into the stream may sit in its buffer, so without the flush the staging file could
    // still read as empty.
    ASSERT_TRUE(file.Flush());
    EXPECT_EQ(ReadFile(Target()), "old\n");  // written, not yet in place
    EXPECT_EQ(ReadFile(file.stagingPath()), "half");
    // The run fails here: the file is dropped without being committed.
  }
  EXPECT_EQ(ReadFile(Target()), "old\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"result.txt"});

  plat::OutputFile file;
  ASSERT_TRUE(file.Open(Target(), &error)) << error;
  file.Write("whole\n");
  ASSERT_TRUE(file.Commit(&error)) << error;
  EXPECT_EQ(ReadFile(Target()), "whole\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"result.txt"});
}

TEST_F(OutputFileTest, AFailedCommitLeavesTheTargetAndNoStagingFile) {
  // A folder at the target: the rename fails after everything was written.
  fs::create_directories(Target());
  // Something inside the folder, to show that the failed commit leaves its content as well.
  WriteFile(Target() + "/inside", "kept\n");
  plat::OutputFile file;
  std::string error;
  ASSERT_TRUE(file.Open(Target(), &error)) << error;
  file.Write("data\n");
  EXPECT_FALSE(file.Commit(&error));
  EXPECT_EQ(error.rfind(Target() + ": ", 0), 0u) << error;
  EXPECT_EQ(ReadFile(Target() + "/inside"), "kept\n");
  // The object is still alive here, so it is Commit that removed the staging file, not the
  // destructor.
  EXPECT_EQ(Names(), std::vector<std::string>{"result.txt"});
}

TEST_F(OutputFileTest, FailsToOpenWhereNoFileCanBeMade) {
  std::string error;
  plat::OutputFile file;
  EXPECT_FALSE(file.Open(Dir() + "/missing/result.txt", &error));
  EXPECT_EQ(error, Dir() + "/missing/result.txt: No such file or directory");
  // A path that ends in a slash names no file. The same object is used again, which a failed Open
  // allows.
  EXPECT_FALSE(file.Open(Dir() + "/", &error));
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(OutputFileTest, TakesItsModeFromTheUmask) {
  // The umask belongs to the whole process, so it is put back before the first assertion that
  // could leave the test early.
  const mode_t old = ::umask(027);
  std::string error;
  const bool ok = plat::WriteOutputFile(Target(), "x", &error);
  ::umask(old);
  ASSERT_TRUE(ok) << error;
  struct stat st {};
  ASSERT_EQ(::stat(Target().c_str(), &st), 0);
  // 0666 without the bits of 027 gives 0640.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(OutputFileTest, APartialFileHoldsEachFlushAndBecomesTheTarget) {
  const std::string partial = Target() + ".partial";
  std::string error;
  plat::OutputFile file;
  ASSERT_TRUE(file.Open(Target(), &error, plat::OutputFile::Staging::kPartial)) << error;
  EXPECT_EQ(file.stagingPath(), partial);
  file.Write("first\n");
  // No Flush comes before this read: in this mode Write itself brings the text to the file.
  EXPECT_EQ(ReadFile(partial), "first\n");  // a kill from here on keeps it
  EXPECT_FALSE(fs::exists(Target()));
  ASSERT_TRUE(file.Commit(&error)) << error;
  EXPECT_EQ(ReadFile(Target()), "first\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"result.txt"});
}

TEST_F(OutputFileTest, APartialFileAlreadyThereIsNeverWrittenOver) {
  const std::string partial = Target() + ".partial";
  const std::string victim = dirs_.root() + "/victim";
  WriteFile(victim, "precious\n");
  struct Case {
    const char* what;
    // The lambdas below capture nothing and so convert to this plain function pointer.
    void (*plant)(const std::string& partial, const std::string& victim);
  };
  const Case cases[] = {
      {"a cut recording", [](const std::string& p, const std::string&) { WriteFile(p, "cut"); }},
      {"a link", [](const std::string& p,
                    const std::string& v) { ASSERT_EQ(::symlink(v.c_str(), p.c_str()), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the previous case planted. It does nothing when the name is missing, and it
    // removes a link, not the link's target.
    fs::remove(partial);
    c.plant(partial, victim);
    std::string error;
    plat::OutputFile file;
    EXPECT_FALSE(file.Open(Target(), &error, plat::OutputFile::Staging::kPartial));
    // The error names the partial file, since that is what stands in the way, not the target.
    EXPECT_EQ(error.rfind(partial + ": ", 0), 0u) << error;
    // symlink_status looks at the planted entry itself instead of following it.
    EXPECT_TRUE(fs::exists(fs::symlink_status(partial)));
  }
  EXPECT_EQ(ReadFile(victim), "precious\n");
}

TEST_F(OutputFileTest, WritesTheSystemsNullDeviceInPlace) {
  for (auto staging : {plat::OutputFile::Staging::kHidden, plat::OutputFile::Staging::kPartial}) {
    plat::OutputFile file;
    std::string error;
    ASSERT_TRUE(file.Open("/dev/null", &error, staging)) << error;
    // An empty path means no staging file. Renaming one over the device would replace the device
    // node, which the last check rules out.
    EXPECT_EQ(file.stagingPath(), "");
    file.Write("gone\n");
    EXPECT_TRUE(file.Commit(&error)) << error;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
  }
}

}  // namespace
