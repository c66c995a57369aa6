// The hive against other users and hostile files: a private folder, file and lock, no
// write through a planted link, only regular files read, and a lock held elsewhere waited
// for only briefly.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/base/debug.h"
#include "platform/base/paths.h"
#include "platform/base/stop_request.h"
#include "platform/registry/registry.h"
#include "support/test_env.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;

// The same key twice: in UTF-16 below its root for the calls, and as the full header line that the
// file holds.
constexpr const char16_t* kSub = u"Software\\Kestrin\\Quillmere";
constexpr const char* kHeader = "[HKEY_LOCAL_MACHINE\\Software\\Kestrin\\Quillmere]\n";
constexpr uid_t kNobody = 65534;

// Uses lstat so that a link in the file's place is not followed. The mask keeps the set-id and
// sticky bits as well, so a stray one fails the comparison. If the call fails, the zeroed struct
// gives mode 0.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

class HiveGuard : public ::testing::Test {
 protected:
  void TearDown() override {
    // The lock wait and the stop request belong to the process, not to the fixture. Undoing them
    // here also covers a test that an assertion ended early.
    plat::SetRegistryLockWait(-1);
    plat::ClearStopRequest();
  }
  std::string Folder() const { return dirs_.root() + "/registry"; }
  // Opens the settings key and sets one value; the open's result.
  std::int32_t OpenAndSet(std::uint32_t value, plat::Hkey* out = nullptr) {
    plat::Hkey key = 0;
    std::int32_t result = plat::RegCreateKey(plat::HKEY_LOCAL_MACHINE, kSub, 0, &key, nullptr);
    if (result != 0) return result;
    // A failed set fails the test but doesn't change the result, which speaks for the open alone.
    EXPECT_EQ(plat::RegSetValue(key, u"DisplayMode", plat::kRegDword, &value, 4), 0);
    // With out given the key stays open, and the caller has to close it.
    if (out)
      *out = key;
    else
      plat::RegCloseKey(key);
    return 0;
  }
  testing_support::TestDirs dirs_;
};

TEST_F(HiveGuard, FolderFileAndLockAreTheUsersAlone) {
  // As an older run left them: open to everybody's reading.
  fs::create_directories(Folder());
  // Modes are set in a step of their own because those given at creation are reduced by the umask.
  fs::permissions(Folder(), fs::perms(0755), fs::perm_options::replace);
  WriteFile(dirs_.RegistryFile(), std::string(kHeader));
  fs::permissions(dirs_.RegistryFile(), fs::perms(0644), fs::perm_options::replace);
  WriteFile(dirs_.RegistryFile() + ".lock", "");
  fs::permissions(dirs_.RegistryFile() + ".lock", fs::perms(0644), fs::perm_options::replace);

  // The folder, file and lock already exist here, so opening has to tighten them, not just create
  // them with the right mode.
  ASSERT_EQ(OpenAndSet(2), 0);
  EXPECT_EQ(ModeOf(Folder()), 0700u);
  EXPECT_EQ(ModeOf(dirs_.RegistryFile()), 0600u);
  EXPECT_EQ(ModeOf(dirs_.RegistryFile() + ".lock"), 0600u);

  // The same modes again, now for a folder, file and lock that have to be created.
  fs::remove_all(Folder());
  ASSERT_EQ(OpenAndSet(3), 0);
  EXPECT_EQ(ModeOf(Folder()), 0700u) << "a first run";
  EXPECT_EQ(ModeOf(dirs_.RegistryFile()), 0600u);
  EXPECT_EQ(ModeOf(dirs_.RegistryFile() + ".lock"), 0600u);
}

TEST_F(HiveGuard, AnotherUserCanNeitherReadTheHiveNorTakeItsLock) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  ASSERT_EQ(OpenAndSet(2), 0);
  // A root that others may enter, as a shared device root is.
  fs::permissions(fs::path(dirs_.root()).parent_path(), fs::perms(0755), fs::perm_options::replace);
  // Both directories above must let the other user through, or the refusal could come from them
  // and prove nothing about the registry's own modes.
  fs::permissions(dirs_.root(), fs::perms(0755), fs::perm_options::replace);
  for (const std::string& path : {dirs_.RegistryFile(), dirs_.RegistryFile() + ".lock"}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The group goes first: once the user id is given up, the process may no longer change its
      // group. Exit code 10 tells a failed switch from a file that could be opened.
      if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(10);
      // Read access is enough both to read the hive and to take a flock on the lock file, so this
      // one open covers both.
      const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
      // A missing file would fail to open as well, so just EACCES counts as a refusal. _exit keeps
      // the child out of the rest of the test and its cleanup.
      _exit(fd < 0 && errno == EACCES ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << path << " is open to another user";
  }
}

TEST_F(HiveGuard, RefusesAFolderThatIsNotPrivate) {
  struct Case {
    const char* what;
    void (*make)(const std::string& folder);
    const char* reason;
    bool needsRoot;
  };
  // Each folder is wrong in one way. The link's target has mode 0700, so the link itself is the
  // reason, and the folder given away is 0700 too, so the owner is.
  const Case cases[] = {
      {"others can write it",
       [](const std::string& f) {
         fs::create_directory(f);
         fs::permissions(f, fs::perms(0777), fs::perm_options::replace);
       },
       "is open to other users", false},
      {"a link to a private folder",
       [](const std::string& f) {
         fs::create_directory(f + ".real");
         fs::permissions(f + ".real", fs::perms(0700), fs::perm_options::replace);
         fs::create_directory_symlink(f + ".real", f);
       },
       "is not a directory", false},
      {"another user's",
       [](const std::string& f) {
         fs::create_directory(f);
         fs::permissions(f, fs::perms(0700), fs::perm_options::replace);
         // A failed ASSERT leaves just this lambda; the case then goes on and fails at the open
         // below.
         ASSERT_EQ(chown(f.c_str(), kNobody, kNobody), 0);
       },
       "belongs to another user", true},
  };
  for (const Case& c : cases) {
    if (c.needsRoot && geteuid() != 0) continue;  // only root can give a folder away
    SCOPED_TRACE(c.what);
    fs::remove_all(Folder());
    // Removing the folder's path takes away a link but not its target, so the target needs its own
    // removal before the next case.
    fs::remove_all(Folder() + ".real");
    c.make(Folder());
    plat::DebugCaptureBegin();
    EXPECT_NE(OpenAndSet(2), 0);
    const std::string said = plat::DebugCaptureEnd();
    EXPECT_EQ(said, "the registry folder " + Folder() + " " + c.reason + "\n");
    // exists follows a link, so in the link case this looks into the real folder behind it.
    EXPECT_FALSE(fs::exists(dirs_.RegistryFile())) << "nothing written in it";
  }
}

TEST_F(HiveGuard, AReplaceNeverWritesThroughAPlantedLink) {
  ASSERT_EQ(OpenAndSet(1), 0);
  const std::string victim = dirs_.root() + "/victim";
  WriteFile(victim, "precious\n");
  // Planted at the name a replace writes first. The earlier set has created the folder it goes
  // into.
  fs::create_symlink(victim, dirs_.RegistryFile() + ".tmp");
  // The value has to differ from 1, since setting an equal value writes nothing.
  ASSERT_EQ(OpenAndSet(5), 0);
  EXPECT_EQ(ReadFile(victim), "precious\n");
  EXPECT_NE(ReadFile(dirs_.RegistryFile()).find("\"DisplayMode\"=dword:00000005"),
            std::string::npos);
  // symlink_status looks at the entry itself, so this shows that the link is gone and not merely
  // that its target is missing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dirs_.RegistryFile() + ".tmp")));
}

TEST_F(HiveGuard, OnlyARegularFileOfBoundedSizeIsRead) {
  struct Case {
    const char* what;
    void (*make)(const std::string& hive);
    std::string said;  // after the hive's path
  };
  const Case cases[] = {
      {"a FIFO", [](const std::string& h) { ASSERT_EQ(mkfifo(h.c_str(), 0600), 0); },
       ": not a regular file"},
      {"a directory", [](const std::string& h) { fs::create_directory(h); },
       ": not a regular file"},
      {"/dev/zero", [](const std::string& h) { fs::create_symlink("/dev/zero", h); },
       ": not a regular file"},
      {"larger than 16 MB",
       [](const std::string& h) {
         WriteFile(h, kHeader);
         fs::resize_file(h, (std::uintmax_t{16} << 20) + 1);
       },
       ": larger than 16777216 bytes"},
      {"a line of 64 KB and more",
       [](const std::string& h) { WriteFile(h, kHeader + std::string(65537, ';') + "\n"); },
       ":2: a line longer than 65536 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Folder());
    ASSERT_TRUE(fs::create_directory(Folder()));
    // A private folder passes the folder check, so the refusal has to come from the file.
    fs::permissions(Folder(), fs::perms(0700), fs::perm_options::replace);
    c.make(dirs_.RegistryFile());
    const fs::file_status before = fs::symlink_status(dirs_.RegistryFile());
    plat::DebugCaptureBegin();
    EXPECT_NE(OpenAndSet(2), 0);
    EXPECT_EQ(plat::DebugCaptureEnd(), dirs_.RegistryFile() + c.said + "\n");
    // A refused file must not be deleted or replaced; comparing the type of the entry itself also
    // covers the link to /dev/zero.
    EXPECT_EQ(fs::symlink_status(dirs_.RegistryFile()).type(), before.type()) << "left alone";
  }
}

TEST_F(HiveGuard, ALockHeldElsewhereIsWaitedForBrieflyThenNothingIsWritten) {
  struct Case {
    const char* what;
    int waitMs;
    bool stop;
    std::string said;
  };
  // The first wait ends after 50 ms with a message. The second would last ten minutes, so the test
  // finishes in reasonable time only because the stop request cuts it short, and then nothing is
  // said.
  const Case cases[] = {
      {"the wait runs out", 50, false, "the settings file is locked by another process: "},
      {"a stop is requested meanwhile", 600000, true, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A root per case: a hive that gave up writing stays so for the process.
    const std::string root = dirs_.root() + "/case" + std::to_string(n++);
    std::string error;
    ASSERT_TRUE(plat::InitDeviceRoot(root, &error)) << error;
    const std::string hive = root + "/registry/HKLM.reg", lockPath = hive + ".lock";
    const std::string kept = std::string(kHeader) + "\"Other\"=dword:00000007\n";
    WriteFile(hive, kept);
    fs::permissions(root + "/registry", fs::perms(0700), fs::perm_options::replace);
    // Another open file description: the lock conflicts as another process's would.
    const int holder = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    plat::SetRegistryLockWait(c.waitMs);
    // Requested before the key is opened, so the stop is already pending when the wait for the
    // lock begins.
    if (c.stop) plat::RequestStop();

    plat::DebugCaptureBegin();
    plat::Hkey key = 0;
    EXPECT_EQ(OpenAndSet(4, &key), 0) << "the run goes on";
    std::uint32_t v = 0, other = 0, size = 4;
    // The lock is still held elsewhere here, so the new value can't have come from the file.
    EXPECT_EQ(plat::RegQueryValue(key, u"DisplayMode", nullptr, &v, &size), 0);
    EXPECT_EQ(plat::RegQueryValue(key, u"Other", nullptr, &other, &size), 0);
    EXPECT_EQ(plat::RegCloseKey(key), 0);
    // The capture spans the set, both queries and the close, so a message repeated by a later call
    // would show.
    EXPECT_EQ(plat::DebugCaptureEnd(), c.said.empty() ? "" : c.said + lockPath + "\n")
        << "said once";
    EXPECT_EQ(v, 4u) << "kept in memory";
    EXPECT_EQ(other, 7u) << "the file was read without the lock";
    EXPECT_EQ(ReadFile(hive), kept) << "and never written";
    EXPECT_TRUE(plat::RegistryWritesHeldBack());
    // Released after the file has been compared; until then the registry had no chance to get the
    // lock and write.
    close(holder);
    plat::ClearStopRequest();
  }
}

}  // namespace
