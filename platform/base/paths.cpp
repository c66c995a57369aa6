/*
 * Keeps one device root for the process and turns device paths into host paths beneath it.
 * InitDeviceRoot picks and creates the folder; if DeviceRoot is called first, it settles on the
 * default without creating anything. MapDevicePath works on text alone and does not check that the
 * target exists.
 */
#include "platform/base/paths.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/base/text.h"

namespace plat {

namespace fs = std::filesystem;

namespace {

struct RootState {
  std::mutex mutex;
  std::string root;
  bool chosen = false;
};

RootState& Root() {
  // Never deleted, so the mutex and string stay valid for code that runs during process exit.
  static RootState* state = new RootState;
  return *state;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// A variable that is set but empty counts as unset.
std::string DefaultRoot() {
  std::string root = Env("ORVALIS_ROOT");
  if (!root.empty()) return root;
  std::string data = Env("XDG_DATA_HOME");
  if (!data.empty()) return data + "/orvalisview";
  std::string home = Env("HOME");
  if (home.empty()) home = ".";
  return home + "/.local/share/orvalisview";
}

// An absolute, lexically clean form without a trailing separator.
std::string Normalise(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(path), ec);
  // Making a path absolute can fail, for example when the current directory is unavailable; the
  // path is then used as given.
  if (ec) p = fs::path(path);
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

bool InitDeviceRoot(const std::string& explicitRoot, std::string* error) {
  std::string root = Normalise(explicitRoot.empty() ? DefaultRoot() : explicitRoot);
  std::error_code ec;
  fs::create_directories(root, ec);
  // An existing folder is no error for create_directories, so ec is tested and not its return
  // value.
  if (ec || !fs::is_directory(root, ec)) {
    if (error)
      *error = "cannot create device root " + root + ": " + (ec ? ec.message() : "not a directory");
    return false;
  }
  // Reached only once the folder exists, so a failed call keeps the earlier root.
  RootState& s = Root();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.root = root;
  s.chosen = true;
  return true;
}

const std::string& DeviceRoot() {
  RootState& s = Root();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.chosen) {
    s.root = Normalise(DefaultRoot());
    s.chosen = true;
  }
  return s.root;
}

bool MapDevicePath(const char16_t* devicePath, std::string* hostPath) {
  if (!devicePath || !hostPath) return false;
  std::string path = ToUtf8(devicePath);
  std::string out = DeviceRoot();
  std::size_t pos = 0;
  // The bound is inclusive: a trailing separator gives one last empty part, which is skipped.
  while (pos <= path.size()) {
    std::size_t end = path.find_first_of("\\/", pos);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(pos, end - pos);
    pos = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") return false;  // would climb out of the root
    out += '/';
    out += part;
  }
  *hostPath = out;
  return true;
}

}  // namespace plat
