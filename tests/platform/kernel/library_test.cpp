/*
 * Checks how a library name in the Windows style becomes a shared object's file name, and how such
 * a library is loaded, searched and freed. The name mapping is tested on its own; the load tests
 * get fresh directories, because a lib directory under the device root is searched before the
 * system's. Missing and refused names both give no handle and are told apart by the last error.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/base/error.h"
#include "platform/base/fault.h"
#include "platform/kernel/kernel.h"
#include "support/test_env.h"

namespace {

TEST(KernelLibrary, FileNames) {
  struct Case {
    const char16_t* name;
    const char* file;  // null: refused
  };
  // The suffix goes whatever its case, and the rest is wrapped: z.DLL gives libz.so, and m without
  // a suffix gives libm.so. Path separators, dots alone and a name with nothing before the suffix
  // are refused.
  const Case cases[] = {
      {u"PerfScenario.dll", "libPerfScenario.so"},
      {u"z.DLL", "libz.so"},
      {u"m", "libm.so"},
      {u"a/b.dll", nullptr},
      {u"..\\b.dll", nullptr},
      {u"..", nullptr},
      {u".dll", nullptr},
      {u"", nullptr},
  };
  for (const Case& c : cases) {
    std::string file;
    bool ok = plat::LibraryFileName(c.name, &file);
    EXPECT_EQ(ok, c.file != nullptr);
    if (ok && c.file) {
      EXPECT_EQ(file, c.file);
    }
  }
}

class KernelLibraryLoad : public ::testing::Test {
 protected:
  void TearDown() override { plat::FaultReset(); }
  testing_support::TestDirs dirs_;
};

TEST_F(KernelLibraryLoad, FromTheSystemPath) {
  plat::Hmodule z = plat::LoadLibrary(u"z.dll");
  ASSERT_NE(z, plat::kNoHandle);
  EXPECT_NE(plat::GetProcAddress(z, "zlibVersion"), nullptr);
  EXPECT_EQ(plat::GetProcAddress(z, "NoSuchEntry"), nullptr);
  EXPECT_EQ(plat::GetLastError(), plat::kErrorProcNotFound);
  EXPECT_TRUE(plat::FreeLibrary(z));
  // After the one load is freed the handle is dead: a second free and a lookup both fail.
  EXPECT_FALSE(plat::FreeLibrary(z));
  EXPECT_EQ(plat::GetProcAddress(z, "zlibVersion"), nullptr);
}

TEST_F(KernelLibraryLoad, TheDeviceRootComesFirst) {
  // <root>/lib/libz.so is in fact the maths library: found first, it hides the system's.
  Dl_info info{};
  // Asks the loader which file cos came from, so no path is fixed here; the cast picks the double
  // overload.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(static_cast<double (*)(double)>(&::cos)), &info), 0);
  std::filesystem::create_directories(dirs_.root() + "/lib");
  std::filesystem::create_symlink(info.dli_fname, dirs_.root() + "/lib/libz.so");
  plat::Hmodule m = plat::LoadLibrary(u"z.dll");
  ASSERT_NE(m, plat::kNoHandle);
  EXPECT_NE(plat::GetProcAddress(m, "cos"), nullptr);
  EXPECT_EQ(plat::GetProcAddress(m, "zlibVersion"), nullptr);
  plat::FreeLibrary(m);
}

TEST_F(KernelLibraryLoad, MissingRefusedOrFaulted) {
  EXPECT_EQ(plat::LoadLibrary(u"PerfScenario.dll"), plat::kNoHandle);
  EXPECT_EQ(plat::GetLastError(), plat::kErrorModNotFound);
  // The separators make this a bad parameter whether or not the file exists.
  EXPECT_EQ(plat::LoadLibrary(u"/usr/lib/x86_64-linux-gnu/libz.so"), plat::kNoHandle);
  EXPECT_EQ(plat::GetLastError(), plat::kErrorInvalidParameter);
  plat::FaultArm(plat::FaultOp::kLibraryLoad);
  EXPECT_EQ(plat::LoadLibrary(u"z.dll"), plat::kNoHandle);
}

}  // namespace
