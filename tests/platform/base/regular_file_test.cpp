/*
 * Tests reading a whole file into memory under limits on its total size and line length. Each
 * refusal must return a matching errno value, set a message that starts with the path, and leave
 * the output empty. The cases build real file system objects under a temporary root, so the checks
 * on file type run against the actual system. A pending stop request is a further way for a read
 * to end early.
 */
#include "platform/base/regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/base/stop_request.h"
#include "support/test_env.h"

namespace {

namespace fs = std::filesystem;

// A stop request is process-wide, so one left pending would end long reads in later tests.
class RegularFile : public ::testing::Test {
 protected:
  void TearDown() override { plat::ClearStopRequest(); }
  std::string Path() const { return dirs_.root() + "/input"; }
  testing_support::TestDirs dirs_;
};

TEST_F(RegularFile, ReadsAFileWithinItsCapsWhole) {
  testing_support::WriteFile(Path(), "one\ntwo\n");
  std::string bytes, error;
  struct stat st {};
  // The caps are the total size and the line length: 8 bytes against 16, and lines of 3 against 4.
  // The last argument receives the file's status, and the other tests here leave it out.
  EXPECT_EQ(plat::ReadRegularFile(Path(), {16, 4}, &bytes, &error, &st), 0) << error;
  EXPECT_EQ(bytes, "one\ntwo\n");
  EXPECT_EQ(st.st_size, 8);
}

TEST_F(RegularFile, RefusesWhatItCannotOrMustNotRead) {
  // One refused input: make creates it at the given path, and code and said are what the read must
  // report.
  struct Case {
    const char* what;
    void (*make)(const std::string& path);
    plat::ReadCaps caps;
    int code;
    std::string said;  // after the path
  };
  const Case cases[] = {
      {"missing", [](const std::string&) {}, {}, ENOENT, ": No such file or directory"},
      {"a FIFO",
       [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
       {},
       EINVAL,
       ": not a regular file"},
      {"a directory",
       [](const std::string& p) { fs::create_directory(p); },
       {},
       EINVAL,
       ": not a regular file"},
      {"/dev/zero",
       [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
       {},
       EINVAL,
       ": not a regular file"},
      {"over the size cap",
       [](const std::string& p) { testing_support::WriteFile(p, "12345"); },
       {4, 0},
       EFBIG,
       ": larger than 4 bytes"},
      {"a line over the line cap",
       [](const std::string& p) { testing_support::WriteFile(p, "ok\nfine\ntoo long\n"); },
       {100, 4},
       EFBIG,
       ":3: a line longer than 4 bytes"},
      {"a last line without a line feed",
       [](const std::string& p) { testing_support::WriteFile(p, "ok\nlonger"); },
       {100, 4},
       EFBIG,
       ":2: a line longer than 4 bytes"},
  };
  // What earlier cases created is still there, so each case gets a path of its own.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Path() + std::to_string(n++);
    c.make(path);
    // The old content must be gone after a refusal, so that a caller cannot mistake it for data
    // from the file.
    std::string bytes = "stale", error;
    EXPECT_EQ(plat::ReadRegularFile(path, c.caps, &bytes, &error), c.code);
    EXPECT_EQ(error, path + c.said);
    EXPECT_EQ(bytes, "");
  }
}

TEST_F(RegularFile, AStopRequestEndsALongReadButNotAShortOne) {
  testing_support::WriteFile(Path() + "-short", "short\n");
  testing_support::WriteFile(Path(), std::string(1 << 20, 'x'));
  // The request is already pending before both reads. The short file is still read whole, while
  // the one of 1,048,576 bytes ends with EINTR.
  plat::RequestStop();
  std::string bytes, error;
  EXPECT_EQ(plat::ReadRegularFile(Path() + "-short", {}, &bytes, &error), 0) << error;
  EXPECT_EQ(bytes, "short\n");
  EXPECT_EQ(plat::ReadRegularFile(Path(), {}, &bytes, &error), EINTR);
  EXPECT_EQ(error, Path() + ": reading stopped");
}

}  // namespace
