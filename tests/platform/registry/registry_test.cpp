/*
 * Checks the registry calls against the text file that backs them, by comparing both what the
 * calls return and the exact bytes on disk. The tests open one key through the fixture, set and
 * query values, then read or stat the file, whose values stand one to a line. Several tests change
 * that file from outside, by a rename, from forked processes or with unreadable lines, and expect
 * a later set to keep what it finds there. The last test arms faults and takes away write
 * permission; the fixture's TearDown resets the fault plan so that it cannot reach the next test.
 */
#include "platform/registry/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/base/debug.h"
#include "platform/base/error.h"
#include "platform/base/fault.h"
#include "support/test_env.h"

namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

constexpr const char16_t* kSub = u"Software\\Kestrin\\Quillmere";
// The section line for kSub as the file spells it, with the root key written out in front.
constexpr const char* kHeader = "[HKEY_LOCAL_MACHINE\\Software\\Kestrin\\Quillmere]\n";

class Registry : public ::testing::Test {
 protected:
  void TearDown() override { plat::FaultReset(); }

  plat::Hkey Open(std::uint32_t* disposition = nullptr) {
    plat::Hkey key = 0;
    // A failure is recorded but does not stop the test, because gtest's ASSERT macros cannot be
    // used in a function that returns a value.
    EXPECT_EQ(plat::RegCreateKey(plat::HKEY_LOCAL_MACHINE, kSub, 0, &key, disposition), 0);
    return key;
  }
  // Hands back the error code instead of checking it, since some tests expect the set to fail.
  static std::int32_t SetDword(plat::Hkey key, const char16_t* name, std::uint32_t v) {
    return plat::RegSetValue(key, name, plat::kRegDword, &v, sizeof v);
  }
  static std::uint32_t GetDword(plat::Hkey key, const char16_t* name) {
    // size goes in as the room available and comes back as the value's size.
    std::uint32_t v = 0, type = 0, size = sizeof v;
    EXPECT_EQ(plat::RegQueryValue(key, name, &type, &v, &size), 0);
    EXPECT_EQ(type, plat::kRegDword);
    return v;
  }

  testing_support::TestDirs dirs_;
};

TEST_F(Registry, FirstOpenCreatesTheFileThenValuesAppendInOrder) {
  std::uint32_t disposition = 0;
  plat::Hkey key = Open(&disposition);
  EXPECT_EQ(disposition, plat::kRegCreatedNewKey);
  EXPECT_EQ(SetDword(key, u"DisplayMode", 2), 0);
  EXPECT_EQ(SetDword(key, u"RawOffsetY", 0xFFFFFFF1u), 0);
  const char16_t empty[] = u"";
  // Sizes are in bytes and count the terminator, so an empty UTF-16 string has size 2. The file
  // shows it as a pair of quotes with nothing between.
  EXPECT_EQ(plat::RegSetValue(key, u"FileName", plat::kRegString, empty, 2), 0);
  EXPECT_EQ(plat::RegCloseKey(key), 0);
  EXPECT_EQ(
      ReadFile(dirs_.RegistryFile()),
      std::string("; written by OrvalisView: edit freely, the program reads it at start\n") +
          kHeader +
          "\"DisplayMode\"=dword:00000002\n\"RawOffsetY\"=dword:fffffff1\n\"FileName\"=\"\"\n");

  key = Open(&disposition);
  EXPECT_EQ(disposition, plat::kRegOpenedExistingKey);
  EXPECT_EQ(GetDword(key, u"displaymode"), 2u) << "names ignore case";
  EXPECT_EQ(plat::RegCloseKey(key), 0);
  // Closing takes the handle out of use, so a second close is an error and not a silent success.
  EXPECT_EQ(plat::RegCloseKey(key), static_cast<std::int32_t>(plat::kErrorInvalidHandle));
}

TEST_F(Registry, QueryReportsMissingTooSmallAndSizeNeeded) {
  plat::Hkey key = Open();
  const char16_t text[] = u"abc";
  ASSERT_EQ(plat::RegSetValue(key, u"S", plat::kRegString, text, sizeof text), 0);
  // "abc" with its terminator is four 2-byte units, 8 bytes. Offering 4 gives kErrorMoreData, and
  // size then says what is needed.
  std::uint32_t type = 0, size = 4;
  char16_t buf[8] = {};
  EXPECT_EQ(plat::RegQueryValue(key, u"S", &type, buf, &size),
            static_cast<std::int32_t>(plat::kErrorMoreData));
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(type, plat::kRegString);
  size = 0;
  // Without a buffer the query just asks for the size, and that succeeds even though size came in
  // as 0.
  EXPECT_EQ(plat::RegQueryValue(key, u"S", nullptr, nullptr, &size), 0);
  EXPECT_EQ(size, 8u);
  size = sizeof buf;
  EXPECT_EQ(plat::RegQueryValue(key, u"S", &type, buf, &size), 0);
  EXPECT_EQ(std::u16string(buf), u"abc");
  EXPECT_EQ(plat::RegQueryValue(key, u"Missing", &type, buf, &size),
            static_cast<std::int32_t>(plat::kErrorFileNotFound));
  EXPECT_EQ(plat::RegQueryValue(0x1234, u"S", &type, buf, &size),
            static_cast<std::int32_t>(plat::kErrorInvalidHandle));
  // A line break in a name would split the value's line in the file. Type and size are valid here,
  // so the name alone is what gets refused.
  EXPECT_EQ(plat::RegSetValue(key, u"bad\nname", plat::kRegDword, buf, 4),
            static_cast<std::int32_t>(plat::kErrorInvalidParameter));
  plat::RegCloseKey(key);
}

TEST_F(Registry, AnUnchangedSetLeavesTheFileAlone) {
  plat::Hkey key = Open();
  ASSERT_EQ(SetDword(key, u"A", 1), 0);
  struct stat before, after;
  ASSERT_EQ(stat(dirs_.RegistryFile().c_str(), &before), 0);
  // Same value under another case of the name: it must be recognised as unchanged. A rewrite that
  // replaces the file would show as a new inode.
  ASSERT_EQ(SetDword(key, u"a", 1), 0);
  ASSERT_EQ(stat(dirs_.RegistryFile().c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino) << "the file was replaced";
  plat::RegCloseKey(key);
}

TEST_F(Registry, ASetKeepsWhatAnotherProcessWroteMeanwhile) {
  plat::Hkey key = Open();
  ASSERT_EQ(SetDword(key, u"Mine", 1), 0);
  // Another writer (an editor, a second instance) changes the file behind our back.
  std::string edited = ReadFile(dirs_.RegistryFile()) + "\"Theirs\"=dword:00000007\n";
  WriteFile(dirs_.RegistryFile() + ".edit", edited);
  // The rename puts a different file at the path while key stays open, so the next set has to look
  // at the path again and not write back what it remembers.
  ASSERT_EQ(rename((dirs_.RegistryFile() + ".edit").c_str(), dirs_.RegistryFile().c_str()), 0);
  ASSERT_EQ(SetDword(key, u"Later", 3), 0);
  EXPECT_EQ(GetDword(key, u"Theirs"), 7u);
  plat::RegCloseKey(key);
  EXPECT_NE(
      ReadFile(dirs_.RegistryFile()).find("\"Theirs\"=dword:00000007\n\"Later\"=dword:00000003\n"),
      std::string::npos);
}

TEST_F(Registry, ConcurrentProcessesLoseNoValue) {
  constexpr int kChildren = 3;
  constexpr int kValues = 20;
  plat::RegCloseKey(Open());  // the file exists before the children race
  pid_t pids[kChildren];
  for (int c = 0; c < kChildren; ++c) {
    pids[c] = fork();
    ASSERT_GE(pids[c], 0);
    if (pids[c] == 0) {
      plat::Hkey key = 0;
      // The children count failures and report through their exit code, because a gtest failure
      // recorded in a forked process does not reach the parent.
      int failures = plat::RegCreateKey(plat::HKEY_LOCAL_MACHINE, kSub, 0, &key, nullptr) != 0;
      for (int i = 0; i < kValues; ++i) {
        std::u16string name = u"P" + std::u16string(1, char16_t(u'0' + c)) + u"_" +
                              std::u16string(1, char16_t(u'A' + i));
        // Each child and index gives a different value, from 0 up to 219 for P2_T, so a mixed-up
        // value shows as well as a lost one.
        std::uint32_t v = static_cast<std::uint32_t>(c * 100 + i);
        failures += plat::RegSetValue(key, name.c_str(), plat::kRegDword, &v, 4) != 0;
      }
      failures += plat::RegCloseKey(key) != 0;
      // _exit leaves without running destructors, so the child does not tear down the fixture it
      // shares with the parent.
      _exit(failures == 0 ? 0 : 1);
    }
  }
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  plat::Hkey key = Open();
  for (int c = 0; c < kChildren; ++c)
    for (int i = 0; i < kValues; ++i) {
      std::u16string name = u"P" + std::u16string(1, char16_t(u'0' + c)) + u"_" +
                            std::u16string(1, char16_t(u'A' + i));
      EXPECT_EQ(GetDword(key, name.c_str()), static_cast<std::uint32_t>(c * 100 + i));
    }
  plat::RegCloseKey(key);
}

TEST_F(Registry, DamagedFileWarnsOncePerLineAndKeepsIt) {
  const std::string damaged =
      std::string(kHeader) + "\"A\"=dword:00000001\n#garbage\n\"B\"=\"\xff\"\n";
  WriteFile(dirs_.RegistryFile(), damaged);
  plat::DebugCaptureBegin();
  plat::Hkey key = Open();
  ASSERT_EQ(SetDword(key, u"C", 2), 0);
  // A second set goes through the same damaged lines and must not repeat the warnings.
  ASSERT_EQ(SetDword(key, u"D", 3), 0);
  plat::RegCloseKey(key);
  std::string warnings = plat::DebugCaptureEnd();
  EXPECT_EQ(warnings, dirs_.RegistryFile() + ":3: cannot read this line; it is kept as it is\n" +
                          dirs_.RegistryFile() +
                          ":4: cannot read this line; it is kept as it is\n");
  // New values go in after the last readable one, ahead of the damaged lines, which keep their
  // bytes and their order.
  EXPECT_EQ(ReadFile(dirs_.RegistryFile()),
            std::string(kHeader) +
                "\"A\"=dword:00000001\n\"C\"=dword:00000002\n\"D\"=dword:00000003\n"
                "#garbage\n\"B\"=\"\xff\"\n");
}

TEST_F(Registry, FaultPlanAndUnwritableFolderFailCleanly) {
  plat::FaultArm(plat::FaultOp::kRegistryOpen);
  // A value other than 0, to show that a failed create clears the handle.
  plat::Hkey key = 99;
  EXPECT_NE(plat::RegCreateKey(plat::HKEY_LOCAL_MACHINE, kSub, 0, &key, nullptr), 0);
  EXPECT_EQ(key, 0u);
  plat::FaultReset();
  key = Open();
  // Armed this way, the first set fails and the one after it succeeds.
  plat::FaultArm(plat::FaultOp::kRegistrySet, 1);
  EXPECT_NE(SetDword(key, u"A", 1), 0);
  EXPECT_EQ(SetDword(key, u"A", 2), 0);
  EXPECT_EQ(GetDword(key, u"A"), 2u);
  plat::RegCloseKey(key);

  if (geteuid() != 0) {  // root writes anywhere
    // Mode 0500 still allows the file to be opened and read but no new file to be made in the
    // folder.
    ASSERT_EQ(chmod((dirs_.root() + "/registry").c_str(), 0500), 0);
    key = Open();
    EXPECT_NE(SetDword(key, u"B", 1), 0) << "a failed write is reported";
    std::uint32_t size = 4, v;
    // The value that could not be written must not be left behind in memory, where a query would
    // find it.
    EXPECT_EQ(plat::RegQueryValue(key, u"B", nullptr, &v, &size),
              static_cast<std::int32_t>(plat::kErrorFileNotFound));
    plat::RegCloseKey(key);
    // Gives the write permission back; without it nothing in the folder could be deleted.
    chmod((dirs_.root() + "/registry").c_str(), 0700);
  }
}

}  // namespace
