// A private device root and namespace directory for one test (or one test program):
// fresh temporary directories, exported as ORVALIS_ROOT and ORVALIS_RUNTIME_DIR and made
// the device root. Removed again at the end.
#pragma once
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
  std::string base_, root_, runtime_;
};

// Whole-file helpers for fixtures.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& contents);
// The folder of checked-in fixtures (tests/fixtures) and of the shared recordings.
std::string FixturePath(const std::string& name);
std::string RecordingsDir();

}  // namespace testing_support
