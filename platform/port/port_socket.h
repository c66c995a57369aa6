// SEQPACKET socket helpers shared by the server and the client of the message port.
#pragma once
#include <sys/types.h>

#include <string>

namespace plat::port {

// A non-blocking, close-on-exec SEQPACKET socket; -1 with errno set on failure.
int SeqpacketSocket();
// Connects `fd` to the socket at `path`; false with errno set. ENAMETOOLONG when the
// path does not fit sun_path.
bool ConnectTo(int fd, const std::string& path);
bool BindTo(int fd, const std::string& path);
// The peer's effective uid and pid as the kernel recorded them at connect.
bool PeerCredentials(int fd, uid_t* uid, pid_t* pid);

}  // namespace plat::port
