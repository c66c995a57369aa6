/*
 * Picks the per-user directory from the environment, has it made and checked, and only then hands
 * out its path.
 */
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/private_dir.h"
#include "platform/kernel/kernel.h"

namespace plat {

namespace {
bool IsDirectory(const char* path) {
  struct stat st {};
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ChooseDir() {
  const char* own = getenv("ORVALIS_RUNTIME_DIR");
  // A variable set to the empty string counts as unset, and the next choice is tried.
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
  if (!MakePrivateDir(path, "namespace directory", error)) return false;
  // A null `dir` still makes and checks the directory.
  if (dir) *dir = path;
  return true;
}

}  // namespace plat
