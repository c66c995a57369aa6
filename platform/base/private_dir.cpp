#include "platform/base/private_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plat {

namespace {
constexpr mode_t kPrivateMode = 0700;
constexpr mode_t kOthersAccess = 077;
constexpr mode_t kOthersWrite = 022;

bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}
}  // namespace

bool MakePrivateDir(const std::string& path, const char* what, std::string* error) {
  const std::string name = std::string(what) + " " + path;
  if (::mkdir(path.c_str(), kPrivateMode) != 0 && errno != EEXIST)
    return Fail(error, "cannot make the " + name + ": " + std::strerror(errno));
  // Opened, not looked up by name twice: the checks and the mode change apply to the
  // very folder that was checked, never to a symbolic link planted meanwhile.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOTDIR || errno == ELOOP)
      return Fail(error, "the " + name + " is not a directory");
    return Fail(error, "cannot read the " + name + ": " + std::strerror(errno));
  }
  struct stat st {};
  bool ok = false;
  if (::fstat(fd, &st) != 0)
    Fail(error, "cannot read the " + name + ": " + std::strerror(errno));
  else if (st.st_uid != ::geteuid())
    Fail(error, "the " + name + " belongs to another user");
  else if ((st.st_mode & kOthersWrite) != 0)
    Fail(error, "the " + name + " is open to other users");
  else if ((st.st_mode & kOthersAccess) != 0 && ::fchmod(fd, kPrivateMode) != 0)
    Fail(error, "cannot close the " + name + " to other users: " + std::strerror(errno));
  else
    ok = true;
  ::close(fd);
  return ok;
}

}  // namespace plat
