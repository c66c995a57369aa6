// SEQPACKET socket helpers of the message port.
#include "platform/port/port_socket.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace plat::port {

namespace {
bool MakeAddress(const std::string& path, sockaddr_un* address, socklen_t* length) {
  // The terminating NUL must fit too: with Linux's 108-byte sun_path, a 107-character path passes
  // and one of 108 is refused.
  if (path.size() >= sizeof address->sun_path) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
  return true;
}
}  // namespace

int SeqpacketSocket() {
  return socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

bool ConnectTo(int fd, const std::string& path) {
  sockaddr_un address;
  socklen_t length;
  if (!MakeAddress(path, &address, &length)) return false;
  int rc;
  do {
    // On a non-blocking socket a full backlog fails at once with EAGAIN, which is not retried. The
    // caller gets that errno; SweepStale unlinks only on ECONNREFUSED or ENOTSOCK, so a busy
    // listener keeps its file.
    rc = connect(fd, reinterpret_cast<const sockaddr*>(&address), length);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

bool BindTo(int fd, const std::string& path) {
  sockaddr_un address;
  socklen_t length;
  if (!MakeAddress(path, &address, &length)) return false;
  // bind creates the socket file and fails with EADDRINUSE if the path exists, so Start unlinks
  // the temporary name first.
  return bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
}

bool PeerCredentials(int fd, uid_t* uid, pid_t* pid) {
  ucred cred = {};
  socklen_t length = sizeof cred;
  // On failure neither output is written.
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred) {
    return false;
  }
  *uid = cred.uid;
  *pid = cred.pid;
  return true;
}

}  // namespace plat::port
