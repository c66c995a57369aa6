/*
 * Gives tests private temporary directories and helpers for their input files. A static object
 * sets up directories for the whole process; each TestDirs then saves the two environment
 * variables and the device root, replaces them with its own, and puts them back when destroyed.
 * This state belongs to the process, so nested TestDirs must be destroyed in reverse order of
 * construction.
 */
#include "support/test_env.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "platform/base/paths.h"

namespace testing_support {

namespace fs = std::filesystem;

namespace {

// Every test program gets its own device root and namespace directory before any test
// runs, so that tests never touch the user's, and test programs that run at the same
// time never meet in the same named objects. TestDirs narrows this per test.
struct ProcessDirs {
  std::string base;
  ProcessDirs() {
    const char* tmp = getenv("ORVALIS_TEST_TMP");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvproc.XXXXXX";
    // On failure base stays empty, the environment is left alone and the destructor removes
    // nothing.
    if (!mkdtemp(pattern.data())) return;
    base = pattern;
    // The error_code overloads report file system errors without throwing; an exception from a
    // static object's constructor would end the program before main.
    std::error_code ec;
    fs::create_directories(base + "/root", ec);
    fs::create_directories(base + "/run", ec);
    fs::permissions(base + "/run", fs::perms::owner_all, fs::perm_options::replace, ec);
    setenv("ORVALIS_ROOT", (base + "/root").c_str(), 1);
    setenv("ORVALIS_RUNTIME_DIR", (base + "/run").c_str(), 1);
  }
  ~ProcessDirs() {
    std::error_code ec;
    if (!base.empty()) fs::remove_all(base, ec);
  }
};
ProcessDirs g_processDirs;

// Keeps "unset" apart from "set to an empty string".
void Restore(const char* name, bool set, const std::string& value) {
  if (set) {
    setenv(name, value.c_str(), 1);
  } else {
    unsetenv(name);
  }
}

}  // namespace

TestDirs::TestDirs() {
  for (auto [name, saved] :
       {std::pair{"ORVALIS_ROOT", &savedRoot_}, std::pair{"ORVALIS_RUNTIME_DIR", &savedRuntime_}}) {
    const char* value = getenv(name);
    // The text is copied because the setenv calls below may invalidate the pointer from getenv.
    saved->set = value != nullptr;
    saved->value = value ? value : "";
  }
  savedDeviceRoot_ = plat::DeviceRoot();
  const char* tmp = getenv("ORVALIS_TEST_TMP");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvtest.XXXXXX";
  // Throwing here needs no undoing: the environment and the device root are still unchanged, and
  // the destructor does not run.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  base_ = pattern;
  root_ = base_ + "/root";
  runtime_ = base_ + "/run";
  fs::create_directories(root_);
  fs::create_directories(runtime_);
  fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);
  setenv("ORVALIS_ROOT", root_.c_str(), 1);
  setenv("ORVALIS_RUNTIME_DIR", runtime_.c_str(), 1);
  std::string error;
  plat::InitDeviceRoot(root_, &error);
}

TestDirs::~TestDirs() {
  std::error_code ec;
  // A destructor must not throw, so a failed removal is ignored and the restores below still
  // happen.
  fs::remove_all(base_, ec);
  Restore("ORVALIS_ROOT", savedRoot_.set, savedRoot_.value);
  Restore("ORVALIS_RUNTIME_DIR", savedRuntime_.set, savedRuntime_.value);
  std::string error;
  plat::InitDeviceRoot(savedDeviceRoot_, &error);
}

// A file that cannot be opened gives an empty string, just like an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const std::string& path, const std::string& contents) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
}

std::string FixturePath(const std::string& name) {
  return std::string(ORVALIS_SOURCE_DIR) + "/tests/fixtures/" + name;
}

std::string RecordingsDir() {
  const char* env = getenv("ORVALIS_RECORDINGS");
  // An empty variable counts as unset.
  if (env && *env) return env;
  return std::string(ORVALIS_SOURCE_DIR) + "/data/recordings";
}

std::string RecordingPath(const std::string& name) {
  return RecordingsDir() + "/" + name;
}

::testing::AssertionResult InputExists(const std::string& path) {
  std::error_code ec;
  // An error while looking also counts as missing.
  if (fs::exists(path, ec)) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << "test input missing: " << path;
  const char* env = getenv("ORVALIS_RECORDINGS");
  if (env && *env) failure << " (ORVALIS_RECORDINGS is " << env << ")";
  return failure;
}

}  // namespace testing_support
