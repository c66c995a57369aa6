// Start-up against hostile surroundings: a settings lock another process keeps, and
// files that are FIFOs. The program neither hangs nor ignores SIGTERM meanwhile.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;
using e2e::Background;
using e2e::Viewer;
using ::testing::HasSubstr;
using testing_support::TestDirs;

// The lock's path follows this text in the message. The tests look for it both to find the message
// and to make sure that it is absent.
constexpr const char* kLocked = "the settings file is locked by another process: ";

// Holds the settings lock as another process would.
class HeldLock {
 public:
  // Takes the lock without waiting; a failure shows only in held(), which each test asserts before
  // it starts the program. The directory is made here because no program has run yet in these
  // fresh directories.
  explicit HeldLock(const TestDirs& dirs) : path_(dirs.RegistryFile() + ".lock") {
    fs::create_directories(fs::path(path_).parent_path());
    fs::permissions(fs::path(path_).parent_path(), fs::perms(0700), fs::perm_options::replace);
    // O_CLOEXEC matters: a descriptor inherited across exec would share this lock, and HasOpen
    // would find the file open in the child before the program had opened it itself.
    fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    held_ = fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) == 0;
  }
  // Closing the descriptor releases the lock; the lock file itself stays. The object must
  // therefore live until the program under test has ended.
  ~HeldLock() {
    if (fd_ >= 0) close(fd_);
  }
  bool held() const { return held_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
  bool held_ = false;
};

// True once `program`, running as process `pid`, has `path` open (its lock wait has
// begun), within a safety net. The program itself: before its exec the child still
// holds the test's own descriptors.
bool HasOpen(pid_t pid, const std::string& program, const std::string& path) {
  const std::string proc = "/proc/" + std::to_string(pid);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until) {
    std::error_code ec;
    // Before the exec, /proc/<pid>/exe still names the test program. A link that cannot be read
    // gives an empty path, which does not match either, so the loop tries again until the
    // deadline.
    if (fs::read_symlink(proc + "/exe", ec) != fs::canonical(program, ec)) {
      std::this_thread::yield();
      continue;
    }
    // Each entry is a link to the open file, compared with `path` as it stands, so `path` must be
    // spelled the way the kernel reports it.
    for (const auto& entry : fs::directory_iterator(proc + "/fd", ec))
      if (fs::read_symlink(entry.path(), ec) == path) return true;
    std::this_thread::yield();
  }
  return false;
}

TEST(HostileStartE2E, SigtermEndsAStartWaitingForTheSettingsLock) {
  TestDirs dirs;
  HeldLock lock(dirs);
  ASSERT_TRUE(lock.held());
  const std::string binary = e2e::Binary("orvalisview");
  Background program(binary, {"--display", "headless"}, dirs.root());
  ASSERT_TRUE(HasOpen(program.pid(), binary, lock.path()));
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(10000), 128 + SIGTERM) << program.Stderr();
  // Ended by the signal, not by the end of the wait.
  EXPECT_EQ(program.Stderr().find(kLocked), std::string::npos) << program.Stderr();
}

// The lock is held until after the close, so a write at the exit would be caught as well as one at
// the start.
TEST(HostileStartE2E, ALockKeptElsewhereIsSaidOnceAndTheRunGoesOnWithoutWriting) {
  TestDirs dirs;
  HeldLock lock(dirs);
  ASSERT_TRUE(lock.held());
  Viewer viewer(dirs);
  ASSERT_TRUE(viewer.Started()) << viewer.process().Stderr();
  EXPECT_EQ(viewer.Close(), 0);
  const std::string err = viewer.process().Stderr();
  EXPECT_NE(err.find(kLocked + lock.path() + "\n"), std::string::npos) << err;
  EXPECT_EQ(err.find(kLocked), err.rfind(kLocked)) << "said once";
  EXPECT_FALSE(fs::exists(dirs.RegistryFile())) << "nothing written without the lock";
}

// --print-settings only reads: a first run leaves no file behind, a file stays as it
// was, byte for byte, and a lock kept elsewhere does not matter.
TEST(HostileStartE2E, PrintSettingsReadsTheFileAndNeverWritesIt) {
  for (const bool withFile : {false, true}) {
    SCOPED_TRACE(withFile ? "a file with two values" : "a first run");
    TestDirs dirs;
    HeldLock lock(dirs);
    ASSERT_TRUE(lock.held());
    if (withFile)
      e2e::SetRegistryValues(dirs,
                             {{"DisplayMode", "dword:00000001"}, {"ButtonY", "dword:00000002"}});
    const std::string before = testing_support::ReadFile(dirs.RegistryFile());
    const e2e::ToolResult run = e2e::Run(
        "orvalisview", {"--root", dirs.root(), "--print-settings", "--screen", "1280x800"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(testing_support::ReadFile(dirs.RegistryFile()), before);
    EXPECT_EQ(fs::exists(dirs.RegistryFile()), withFile);
    if (withFile) {
      EXPECT_THAT(run.out,
                  ::testing::StartsWith("DisplayMode = 2 (file: 1; companion mode is off)\n"));
      EXPECT_THAT(run.out, HasSubstr("\nButtonY = 2 pixels\n"));
    } else {
      EXPECT_THAT(run.out, HasSubstr("\nButtonY = 720 pixels (no settings file; the default for a "
                                     "screen 800 pixels high)\n"));
    }
  }
}

TEST(HostileStartE2E, FifosInPlaceOfFilesAreRefusedAndTheRunGoesOn) {
  struct Case {
    const char* what;
    std::string (*fifo)(const TestDirs& dirs);
    std::vector<std::string> (*args)(const std::string& fifo);
  };
  const Case cases[] = {
      {"the settings file", [](const TestDirs& d) { return d.RegistryFile(); },
       [](const std::string&) { return std::vector<std::string>{}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDirs dirs;
    const std::string fifo = c.fifo(dirs);
    fs::create_directories(fs::path(fifo).parent_path());
    fs::permissions(fs::path(fifo).parent_path(), fs::perms(0700), fs::perm_options::replace);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Viewer viewer(dirs, c.args(fifo));
    ASSERT_TRUE(viewer.Started()) << viewer.process().Stderr();
    EXPECT_EQ(viewer.Close(), 0);
    EXPECT_NE(viewer.process().Stderr().find(fifo + ": not a regular file"), std::string::npos)
        << viewer.process().Stderr();
  }
}

}  // namespace
