#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kernel/kernel.h"

namespace plat {

namespace {
constexpr mode_t kDirMode = 0700;

bool IsDirectory(const char* path) {
  struct stat st {};
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ChooseDir() {
  const char* own = getenv("ORVALIS_RUNTIME_DIR");
  if (own && *own) return own;
  const char* xdg = getenv("XDG_RUNTIME_DIR");
  if (xdg && *xdg) return std::string(xdg) + "/orvalis";
  std::string uid = std::to_string(geteuid());
  // Memory first, so that mapped queues never touch a disk.
  if (IsDirectory("/dev/shm")) return "/dev/shm/orvalis-" + uid;
  return "/tmp/orvalis-" + uid;
}
}  // namespace

bool NamespaceDir(std::string* dir, std::string* error) {
  std::string path = ChooseDir();
  if (mkdir(path.c_str(), kDirMode) != 0 && errno != EEXIST) {
    if (error) *error = "cannot make the namespace directory " + path + ": " + strerror(errno);
    return false;
  }
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) {
    if (error) *error = "cannot read the namespace directory " + path + ": " + strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    if (error) *error = "the namespace directory " + path + " is not a directory";
    return false;
  }
  if (st.st_uid != geteuid()) {
    if (error) *error = "the namespace directory " + path + " belongs to another user";
    return false;
  }
  if ((st.st_mode & 077) != 0) {
    if (error) *error = "the namespace directory " + path + " is open to other users";
    return false;
  }
  if (dir) *dir = path;
  return true;
}

}  // namespace plat
