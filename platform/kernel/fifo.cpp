/*
 * Makes the FIFO if asked, opens it, then checks type and owner on the descriptor, so the file
 * checked is the file used.
 */
#include "platform/kernel/fifo.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

bool OpenOwnFifo(const std::string& path, bool create, int* fd) {
  // EEXIST is no failure: whatever is already there is judged after the open.
  if (create && mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST) return false;
  *fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (*fd < 0) return false;
  struct stat st {};
  if (fstat(*fd, &st) != 0 || !S_ISFIFO(st.st_mode) || st.st_uid != geteuid()) {
    errno = EACCES;
    return false;
  }
  return true;
}

}  // namespace plat
