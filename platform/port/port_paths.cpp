// Paths of the message port and the class owner lookup.
#include "platform/port/port_paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/kernel/kernel.h"

namespace plat::port {

namespace {
constexpr std::size_t kMaxClassName = 200;
constexpr mode_t kPrivateDir = 0700;

bool MakeDir(const std::string& path, std::string* error) {
  // Creating first and inspecting only on EEXIST lets two processes start at once: the loser of
  // the race finds the directory and accepts it.
  if (mkdir(path.c_str(), kPrivateDir) == 0) return true;
  if (errno != EEXIST) {
    *error = path + ": cannot create: " + std::strerror(errno);
    return false;
  }
  struct stat st;
  // lstat does not follow a symbolic link, so a link to a directory fails S_ISDIR and is refused.
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
    *error = path + ": not a directory of ours";
    return false;
  }
  return true;
}
}  // namespace

// The 200-byte limit leaves room for ".lock" within the 255 bytes Linux file systems commonly
// allow for a name.
bool ValidClassName(std::string_view name) {
  if (name.empty() || name.size() > kMaxClassName || name == "." || name == "..") return false;
  for (char c : name) {
    if (c == '/' || c == '\0') return false;
  }
  return true;
}

bool PortDirs(std::string* namespaceDir, std::string* error) {
  std::string why;
  if (!NamespaceDir(namespaceDir, &why)) {
    *error = "namespace directory: " + why;
    return false;
  }
  return MakeDir(*namespaceDir + "/ports", error) && MakeDir(*namespaceDir + "/classes", error);
}

std::string ClassLockPath(const std::string& namespaceDir, std::string_view className) {
  std::string path = namespaceDir + "/classes/";
  path.append(className);
  path += ".lock";
  return path;
}

std::string PortSocketPath(const std::string& namespaceDir, long pid) {
  return namespaceDir + "/ports/" + std::to_string(pid) + ".sock";
}

ClassOwner ReadClassOwner(const std::string& lockPath, long* pid) {
  // Any failure to open, not just a missing file, counts as no owner. `*pid` is written only for
  // kOwned.
  const int fd = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return ClassOwner::kNone;
  struct flock lock = {};
  // Asks whether a write lock would be granted, which any other lock prevents; nothing is locked
  // by asking. The zeroed fields matter: length 0 means the whole file, and the OFD commands
  // require l_pid to be 0.
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ClassOwner owner = ClassOwner::kNone;
  if (fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK) {
    // Zero-filled and read one byte short, so strtol always finds a terminator.
    char text[32] = {};
    const ssize_t n = pread(fd, text, sizeof text - 1, 0);
    owner = ClassOwner::kStarting;
    if (n > 0) {
      char* end = nullptr;
      const long value = std::strtol(text, &end, 10);
      // "123\n" and "123" give 123, while an empty file, "0", "-5" or "12x" leaves the owner as
      // kStarting.
      if (value > 0 && end != text && (*end == '\n' || *end == '\0')) {
        *pid = value;
        owner = ClassOwner::kOwned;
      }
    }
  }
  close(fd);
  return owner;
}

bool FitsSocketPath(const std::string& path) {
  // Strictly less, to leave a byte for the terminator: 107 characters fit in 108 bytes.
  return path.size() < sizeof(sockaddr_un::sun_path);
}

}  // namespace plat::port
