// A raw connection to this process's message port, for sending frames the real client
// never makes (malformed, truncated, pipelined) and reading the replies as bytes.
#pragma once
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/kernel.h"

namespace port_test {

// The file name is the pid of the calling process, so the path leads to the port of whichever
// process calls this. A forked child gets its own path, not its parent's.
inline std::string OwnSocketPath() {
  std::string dir, error;
  plat::NamespaceDir(&dir, &error);
  return dir + "/ports/" + std::to_string(getpid()) + ".sock";
}

// Frame builders, little-endian.
inline void Put16(std::vector<std::uint8_t>* out, std::uint16_t v) {
  out->push_back(static_cast<std::uint8_t>(v));
  out->push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(std::vector<std::uint8_t>* out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void Put64(std::vector<std::uint8_t>* out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// The header takes 8 bytes: type, a zero 16-bit field and the body length, which leaves the header
// out. With a 20-byte PostBody the frame is 28 bytes and bytes 4 to 7 read 14 00 00 00. A test
// that wants a malformed frame alters the returned bytes.
inline std::vector<std::uint8_t> Frame(std::uint16_t type, const std::vector<std::uint8_t>& body) {
  std::vector<std::uint8_t> out;
  Put16(&out, type);
  Put16(&out, 0);
  Put32(&out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}
// The body is 4 + 8 + 8 = 20 bytes. The cast of `l` keeps its bit pattern, so -1 goes out as eight
// FF bytes.
inline std::vector<std::uint8_t> PostBody(std::uint32_t message, std::uint64_t w = 0,
                                          std::int64_t l = 0) {
  std::vector<std::uint8_t> body;
  Put32(&body, message);
  Put64(&body, w);
  Put64(&body, static_cast<std::uint64_t>(l));
  return body;
}

struct RawReply {
  bool received = false;
  std::uint16_t type = 0;
  std::int32_t status = 0;
  std::string text;
};

class RawPortClient {
 public:
  explicit RawPortClient(const std::string& path = OwnSocketPath()) {
    // SOCK_SEQPACKET keeps record boundaries: one Send is one record, and one recv takes one whole
    // reply.
    fd_ = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and the copy stops one byte short, so the path stays terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~RawPortClient() {
    if (fd_ >= 0) close(fd_);
  }
  bool connected() const { return fd_ >= 0; }

  bool Send(const std::vector<std::uint8_t>& bytes) {
    // MSG_NOSIGNAL turns a connection the server has closed into a failed send; SIGPIPE would
    // otherwise end the test process.
    return send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }

  // Waits for one reply (the default time-out is only a safety net; 0 looks whether one
  // is there).
  RawReply Receive(int timeoutMs = 10000) {
    RawReply reply;
    pollfd p = {fd_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return reply;
    std::uint8_t buffer[70000];
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    // Twelve bytes are the 8-byte header plus the 4-byte status. A closed connection (0) and a
    // failed recv (-1) also end here, with `received` still false.
    if (n < 12) return reply;
    reply.received = true;
    reply.type = static_cast<std::uint16_t>(buffer[0] | (buffer[1] << 8));
    std::uint32_t status = 0;
    std::memcpy(&status, buffer + 8, 4);
    reply.status = static_cast<std::int32_t>(status);
    // The text length comes from the size of the record, not from the length field in the header.
    reply.text.assign(reinterpret_cast<char*>(buffer + 12), static_cast<std::size_t>(n - 12));
    return reply;
  }

  // Gives up at once when the send fails, rather than sitting out the receive time-out.
  RawReply Call(const std::vector<std::uint8_t>& bytes) {
    if (!Send(bytes)) return RawReply{};
    return Receive();
  }

 private:
  int fd_ = -1;
};

}  // namespace port_test
