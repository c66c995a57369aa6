/*
 * Checks the directory behind the named kernel objects: NamespaceDir makes it with mode 0700,
 * closes one that others can merely read, and refuses one they can write or a path that is not a
 * real directory. The tests point ORVALIS_RUNTIME_DIR at a path under their own root before
 * calling, and the new value takes effect at the next call. A refusal must also stop CreateEvent.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/kernel/kernel.h"
#include "support/test_env.h"

namespace {

namespace fs = std::filesystem;

class KernelNamespaceDir : public ::testing::Test {
 protected:
  testing_support::TestDirs dirs_;
};

TEST_F(KernelNamespaceDir, MadePrivateOnFirstUse) {
  std::string made = dirs_.root() + "/ns";
  setenv("ORVALIS_RUNTIME_DIR", made.c_str(), 1);
  std::string dir, error;
  ASSERT_TRUE(plat::NamespaceDir(&dir, &error)) << error;
  EXPECT_EQ(dir, made);
  struct stat st {};
  ASSERT_EQ(stat(made.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(KernelNamespaceDir, OneOthersCanOnlyReadIsClosedToThem) {
  std::string made = dirs_.root() + "/ns";
  fs::create_directory(made);
  // Sets exactly 0755, whatever the umask left at creation.
  fs::permissions(made, fs::perms(0755), fs::perm_options::replace);
  setenv("ORVALIS_RUNTIME_DIR", made.c_str(), 1);
  std::string dir, error;
  ASSERT_TRUE(plat::NamespaceDir(&dir, &error)) << error;
  struct stat st {};
  ASSERT_EQ(stat(made.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(KernelNamespaceDir, RefusesADirectoryThatIsNotPrivate) {
  struct Case {
    const char* what;
    void (*make)(const std::string& path);
    const char* reason;
  };
  const Case cases[] = {
      {"others can write it",
       [](const std::string& p) {
         fs::create_directory(p);
         // Set explicitly, as the umask may have removed the group's write bit. Mode 0770 gives
         // others nothing, so group access alone must be enough for a refusal.
         fs::permissions(p, fs::perms::owner_all | fs::perms::group_all);
       },
       "open to other users"},
      {"a file", [](const std::string& p) { testing_support::WriteFile(p, "x"); },
       "not a directory"},
      {"a symlink",
       [](const std::string& p) {
         fs::create_directory(p + ".real");
         // The target is a private directory that would pass by itself, so the link is the reason
         // for the refusal.
         fs::permissions(p + ".real", fs::perms::owner_all, fs::perm_options::replace);
         fs::create_directory_symlink(p + ".real", p);
       },
       "not a directory"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A new path for each case, bad0 to bad2, so that nothing made for one is in the way of the
    // next.
    std::string path = dirs_.root() + "/bad" + std::to_string(n++);
    c.make(path);
    setenv("ORVALIS_RUNTIME_DIR", path.c_str(), 1);
    std::string dir, error;
    EXPECT_FALSE(plat::NamespaceDir(&dir, &error)) << c.what;
    // The message has to name the path as well as the reason.
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(plat::CreateEvent(u"Anything", false, false), plat::kNoHandle) << c.what;
  }
}

}  // namespace
