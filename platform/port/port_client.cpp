// The message port's client, for the tools: finds the process that serves a class,
// connects to its listener, checks that it belongs to us, and exchanges frames.
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/command_line.h"
#include "platform/base/error.h"
#include "platform/base/metrics.h"
#include "platform/base/stop_request.h"
#include "platform/port/port.h"
#include "platform/port/port_frame.h"
#include "platform/port/port_paths.h"
#include "platform/port/port_socket.h"

namespace plat {

namespace {

// Send and Receive each start their own deadline of this length, so one Call may take up to twice
// as long. The timeout text in Receive spells out "10 s" and has to change together with this
// value.
constexpr int kReplyTimeoutMs = 10000;
constexpr std::uint32_t kLookupRetryMs = 5;  // while waiting for a class to appear

// The monotonic clock keeps the deadlines right when the wall clock is set forward or back during
// a wait.
std::int64_t NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1'000'000;
}

PortReply Failure(std::uint32_t code, std::string text) {
  PortReply reply;
  reply.status = static_cast<std::int32_t>(code);
  reply.text = std::move(text);
  return reply;
}

// The wait ended because the process was asked to stop (SIGINT, SIGTERM).
PortReply Stopped() {
  return Failure(kErrorCancelled, "stopped by a signal");
}

std::string Quoted(const std::string& name) {
  return "\"" + name + "\"";
}

std::string NotRunning(const std::string& className, std::uint32_t waitMs) {
  std::string text = "no window of class " + Quoted(className);
  if (waitMs == 0) return text + " is running";
  // Seconds with the millisecond digits that matter: 10 s, 2.5 s, 0.05 s.
  std::string seconds = std::to_string(waitMs / 1000);
  if (waitMs % 1000 != 0) {
    char fraction[8];
    // The padding keeps leading zeros: 50 ms gives ".050", trimmed to ".05" and shown as 0.05 s.
    // The remainder is not zero here, so the trimming always stops at a digit before it reaches
    // the point.
    std::snprintf(fraction, sizeof fraction, ".%03u", waitMs % 1000);
    std::string digits = fraction;
    while (digits.back() == '0') digits.pop_back();
    seconds += digits;
  }
  return text + " appeared within " + seconds + " s";
}

std::string Busy(const std::string& className) {
  return "the window of class " + Quoted(className) +
         " is running but its message port takes no connections now (busy)";
}

// One attempt: the owner's pid from the class lock, then its listener. 1 connected,
// 0 not there (yet), -1 a failure that waiting does not mend (in *failure). *busy tells
// whether a running owner's listener refused the connection or had no room for it.
int TryConnect(const std::string& dir, const std::string& className, int* fdOut, PortReply* failure,
               bool* busy) {
  *busy = false;
  long pid = 0;
  // Whatever the lock says other than owned counts as "not there yet", so Open tries again until
  // its deadline instead of failing.
  if (port::ReadClassOwner(port::ClassLockPath(dir, className), &pid) != port::ClassOwner::kOwned) {
    return 0;
  }
  const std::string path = port::PortSocketPath(dir, pid);
  const int fd = port::SeqpacketSocket();
  if (fd < 0) {
    *failure = Failure(kErrorGeneric, std::string("socket: ") + std::strerror(errno));
    return -1;
  }
  if (!port::ConnectTo(fd, path)) {
    // Saved first, because close may overwrite errno and the choices below depend on the connect
    // error.
    const int err = errno;
    close(fd);
    // The owner just went away, or has not finished starting; or its listener is full
    // (EAGAIN) or no longer listens while it still holds the class (ECONNREFUSED).
    if (err == ECONNREFUSED || err == EAGAIN) *busy = PortClassRunning(className);
    // These three may pass with time, so Open retries them; other errors end the lookup at once.
    // After ENOENT *busy stays false, and a timeout then reports that no window runs.
    if (err == ENOENT || err == ECONNREFUSED || err == EAGAIN) return 0;
    *failure = Failure(ErrorFromErrno(err), path + ": " + std::strerror(err));
    return -1;
  }
  uid_t uid = 0;
  pid_t peer = 0;
  // Checked before any frame is sent, so a listener of another user never sees a request. *fdOut
  // is written only after this passes, which leaves the connection's fd_ at -1 on each failure.
  if (!port::PeerCredentials(fd, &uid, &peer) || uid != geteuid()) {
    close(fd);
    *failure = Failure(kErrorAccessDenied,
                       path + ": the listener belongs to another user; not talking to it");
    return -1;
  }
  *fdOut = fd;
  return 1;
}

}  // namespace

PortConnection::~PortConnection() {
  Close();
}

// May be called repeatedly. className_ is kept, so later error texts can still name the class.
void PortConnection::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

PortReply PortConnection::Open(const std::string& className, std::uint32_t waitMs) {
  Close();
  className_ = className;
  if (!port::ValidClassName(className)) {
    return Failure(kErrorInvalidParameter, "invalid class name " + Quoted(className));
  }
  std::string dir, error;
  if (!port::PortDirs(&dir, &error)) return Failure(kErrorGeneric, error);
  const std::int64_t deadline = NowMs() + waitMs;
  for (;;) {
    PortReply failure;
    bool busy = false;
    const int rc = TryConnect(dir, className, &fd_, &failure, &busy);
    if (rc > 0) return PortReply{};
    if (rc < 0) return failure;
    // Tested after the attempt, so waitMs 0 still makes exactly one try. The busy flag comes from
    // the latest attempt alone and picks between the two messages.
    if (NowMs() >= deadline) {
      if (busy) return Failure(kErrorBusy, Busy(className));
      return Failure(kErrorFileNotFound, NotRunning(className, waitMs));
    }
    if (!SleepUnlessStopped(kLookupRetryMs)) return Stopped();
  }
}

// A failed Send leaves the descriptor open; Call relies on that to look for a reply that is
// already waiting.
bool PortConnection::Send(PortRequest type, const std::uint8_t* payload, std::size_t size,
                          PortReply* failure) {
  if (fd_ < 0) {
    *failure = Failure(kErrorInvalidHandle, "not connected to a window");
    return false;
  }
  // The header counts towards the frame limit: 65536 - 8 leaves at most 65528 bytes of payload.
  if (size > kPortMaxFrame - kPortHeaderSize) {
    *failure = Failure(kErrorInvalidParameter, "request too large for the message port");
    return false;
  }
  buffer_.resize(kPortMaxFrame + 1);
  port::EncodeHeader(buffer_.data(), static_cast<std::uint16_t>(type),
                     static_cast<std::uint32_t>(size));
  // An empty payload may come with a null pointer, as from an empty vector, and memcpy must not be
  // given one even for zero bytes.
  if (size > 0) std::memcpy(buffer_.data() + kPortHeaderSize, payload, size);
  const std::int64_t deadline = NowMs() + kReplyTimeoutMs;
  for (;;) {
    // MSG_NOSIGNAL turns a vanished peer into an error return; without it SIGPIPE could end the
    // whole tool.
    const ssize_t n = send(fd_, buffer_.data(), kPortHeaderSize + size, MSG_NOSIGNAL);
    if (n == static_cast<ssize_t>(kPortHeaderSize + size)) return true;
    if (StopRequested()) {
      *failure = Stopped();
      return false;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p = {fd_, POLLOUT, 0};
      const std::int64_t left = deadline - NowMs();
      // A poll that runs out of time returns 0 and allows one last send; if the socket is still
      // full, no time is left and the request fails.
      if (left > 0 && poll(&p, 1, static_cast<int>(left)) >= 0) continue;
    }
    *failure = Failure(kErrorGeneric, "the window of class " + Quoted(className_) + " went away");
    return false;
  }
}

// With `sent` false this only picks up a reply that is already queued, without waiting, and then
// closes the connection, unless a stop ends the call first.
PortReply PortConnection::Receive(PortRequest type, bool sent) {
  if (fd_ < 0) return Failure(kErrorInvalidHandle, "not connected to a window");
  const auto code = static_cast<std::uint16_t>(type);
  const auto gone = [this] { return "the window of class " + Quoted(className_) + " went away"; };
  buffer_.resize(kPortMaxFrame + 1);
  const std::int64_t deadline = NowMs() + kReplyTimeoutMs;
  for (;;) {
    const std::int64_t left = sent ? deadline - NowMs() : 0;
    // The connection stays open: after a stop the replies in flight may still be read.
    if (StopRequested()) return Stopped();
    pollfd p[2] = {{fd_, POLLIN, 0}, {StopFd(), POLLIN, 0}};
    // The time left is clamped to 0 because a negative timeout would make poll wait without limit.
    const int ready = poll(p, StopFd() >= 0 ? 2 : 1, static_cast<int>(left > 0 ? left : 0));
    if (ready < 0 && errno == EINTR) continue;
    if (ready > 0 && !(p[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;  // the stop
    if (ready <= 0) {
      Close();
      return sent ? Failure(kErrorTimeout, "no reply from the window of class " +
                                               Quoted(className_) + " within 10 s")
                  : Failure(kErrorGeneric, gone());
    }
    // MSG_TRUNC makes recv return the message's real length even when it exceeds the buffer, which
    // is how an oversized frame is noticed. MSG_DONTWAIT keeps a false wake-up from blocking past
    // the deadline.
    const ssize_t n = recv(fd_, buffer_.data(), buffer_.size(), MSG_DONTWAIT | MSG_TRUNC);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      Close();
      return Failure(kErrorGeneric, gone());
    }
    PortReply reply;
    // The length test must come first: n can be larger than the buffer, and DecodeReply would then
    // be told to read beyond its end.
    if (static_cast<std::size_t>(n) > kPortMaxFrame ||
        !port::DecodeReply(buffer_.data(), static_cast<std::size_t>(n), code, &reply)) {
      Close();
      return Failure(kErrorInvalidData,
                     "malformed reply from the window of class " + Quoted(className_));
    }
    if (!sent) Close();
    return reply;
  }
}

PortReply PortConnection::Call(PortRequest type, const std::uint8_t* payload, std::size_t size) {
  PortReply failure;
  const bool sent = Send(type, payload, size, &failure);
  if (!sent && fd_ < 0) return failure;
  // An oversized request never reached the socket, so no reply is due; going on to Receive would
  // close a connection that still works.
  if (!sent && failure.status == kErrorInvalidParameter) return failure;
  // A refused peer may find the reply already waiting even though its send failed.
  return Receive(type, sent);
}

PortReply PortCall(const std::string& className, PortRequest type,
                   const std::vector<std::uint8_t>& payload, std::uint32_t waitMs) {
  PortConnection connection;
  PortReply reply = connection.Open(className, waitMs);
  if (reply.status != 0) return reply;
  return connection.Call(type, payload.data(), payload.size());
}

// Reads the class lock without connecting, so true means that an owner exists, not that it accepts
// connections. TryConnect uses this to tell a busy owner from one that has gone.
bool PortClassRunning(const std::string& className) {
  if (!port::ValidClassName(className)) return false;
  std::string dir, error;
  if (!port::PortDirs(&dir, &error)) return false;
  long pid = 0;
  return port::ReadClassOwner(port::ClassLockPath(dir, className), &pid) ==
         port::ClassOwner::kOwned;
}

bool PortScreenSize(const std::string& className, std::int32_t* width, std::int32_t* height,
                    std::string* error) {
  // No wait is passed, so a class that is not running fails after a single attempt. *width and
  // *height are written only on success.
  const PortReply reply = PortCall(className, PortRequest::kScreenSize, {});
  if (reply.status != 0) {
    *error = reply.text;
    return false;
  }
  Size size;
  if (!ParseSize(reply.text, &size)) {
    *error = "the window of class " + Quoted(className) + " gave no screen size (\"" + reply.text +
             "\")";
    return false;
  }
  *width = size.width;
  *height = size.height;
  return true;
}

}  // namespace plat
