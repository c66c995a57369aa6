// A private device root and namespace directory for one test (or one test program):
// fresh temporary directories, exported as ORVALIS_ROOT and ORVALIS_RUNTIME_DIR and made
// the device root. Removed again at the end, and the environment and device root it
// replaced are put back, so that later tests of the same process see them again.
#pragma once
#include <gtest/gtest.h>

#include <string>

namespace testing_support {

class TestDirs {
 public:
  TestDirs();
  ~TestDirs();
  TestDirs(const TestDirs&) = delete;
  TestDirs& operator=(const TestDirs&) = delete;

  const std::string& root() const { return root_; }
  const std::string& runtime() const { return runtime_; }
  // <root>/registry/HKLM.reg
  std::string RegistryFile() const { return root_ + "/registry/HKLM.reg"; }

 private:
  // An environment value as it was: unset, or its text.
  struct SavedVariable {
    bool set = false;
    std::string value;
  };
  std::string base_, root_, runtime_;
  SavedVariable savedRoot_, savedRuntime_;
  std::string savedDeviceRoot_;
};

// Whole-file helpers for fixtures.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& contents);
// A checked-in fixture: tests/fixtures/<name>.
std::string FixturePath(const std::string& name);
// The touch screen recordings: $ORVALIS_RECORDINGS, else data/recordings in the source
// tree; RecordingPath is one file in it.
std::string RecordingsDir();
std::string RecordingPath(const std::string& name);
// Success when a test's input file (or folder) exists, else a failure naming it. Every
// test checks its inputs with it before opening them:
//   ASSERT_TRUE(testing_support::InputExists(path));
::testing::AssertionResult InputExists(const std::string& path);

}  // namespace testing_support
