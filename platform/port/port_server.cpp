// The message port's server: a SEQPACKET listener in the namespace directory, served on
// the GUI thread through the message loop. Requests are read into one fixed buffer and
// replies built in another, so a post allocates nothing. What a request does is up to the
// handler of its type (port_requests.cpp for the port's own, other families for theirs).
// When a connection is read and when its replies go out is up to the schedule
// (port_schedule.h).
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <poll.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/debug.h"
#include "platform/base/error.h"
#include "platform/base/text.h"
#include "platform/kernel/kernel.h"
#include "platform/port/port.h"
#include "platform/port/port_frame.h"
#include "platform/port/port_paths.h"
#include "platform/port/port_requests.h"
#include "platform/port/port_schedule.h"
#include "platform/port/port_socket.h"
#include "platform/window/window_system.h"

namespace plat {

namespace {

using port::Connection;
using port::Frame;
using port::FrameStatus;
using port::kFramesPerTurn;

constexpr int kListenBacklog = 16;
constexpr int kAcceptsPerTurn = 16;
// Live connections at most; the one idle longest makes room for a new one, but never one
// that holds the session or has requests in flight.
constexpr std::size_t kMaxConnections = 64;
// Out of descriptors: the listener rests this long instead of waking the loop at once.
constexpr std::uint32_t kAcceptPauseMs = 100;
constexpr int kReplySendWaitMs = 50;  // a peer that does not read its replies is dropped
constexpr std::size_t kNotedUids = 16;
constexpr mode_t kLockFileMode = 0600;
constexpr std::size_t kHandlerSlots = std::size_t{kLastPortRequest} + 1;

// One handler per request type, indexed by the type; null when nobody serves it.
std::array<std::atomic<PortHandler>, kHandlerSlots> g_handlers{};

class PortServer final : port::ScheduleHost {
 public:
  ClassReservation Reserve(const char16_t* className, long* ownerPid, std::string* error);
  bool Start(const char16_t* className, Hwnd mainWindow, std::string* error);
  void Stop();

  port::Schedule& Schedule() { return schedule_; }
  bool Running() const { return running_; }

 private:
  void Watch(Connection* connection) override;
  void Unwatch(Connection* connection) override;
  bool Send(int fd, std::uint16_t type, std::int32_t status, std::string_view text) override;
  void Drop(Connection* connection) override;

  static void OnListener(int fd, void* context);
  static void OnConnection(int fd, void* context);
  void AcceptPending();
  void NoteRefusedPeer(uid_t uid);
  void RefuseAll(Connection* connection);
  void Serve(Connection* connection);
  // False when no connection may go (all hold the session or have requests in flight).
  bool DropLongestIdle();
  static bool HasUnread(int fd);
  void PauseAccepting();
  static std::uint32_t OnLoopTick(std::uint32_t nowTicks, void* context);
  // Handles one received message and sends (or queues, or leaves to a handler) its one
  // reply; false when the peer must go.
  bool HandleFrame(Connection* connection, std::size_t size);
  void SweepStale();
  bool SetClass(const char16_t* className, std::string* error);
  // kTaken when another process holds the class.
  ClassReservation TakeClass(long* ownerPid, std::string* error);
  bool PublishPid(std::string* error);
  void ReleaseClass();

  bool running_ = false;
  Hwnd window_ = kNoHandle;
  std::string className_;
  std::string dir_;
  std::string socketPath_;
  std::string lockPath_;
  int listenFd_ = -1;
  int lockFd_ = -1;
  std::vector<std::unique_ptr<Connection>> connections_;
  bool acceptPaused_ = false;
  std::uint32_t resumeAcceptAt_ = 0;
  std::uint64_t activity_ = 0;  // counts accepts and requests: orders connections by use
  std::vector<std::uint8_t> in_;
  std::vector<std::uint8_t> out_;
  std::array<uid_t, kNotedUids> notedUids_{};
  std::size_t notedUidCount_ = 0;

  std::uint32_t nextId_ = 0;  // connection ids
  port::Schedule schedule_{this, &connections_};
};

PortServer g_server;

// The reply to a request of a type no handler serves at the moment.
const char* UnservedText(std::uint16_t type) {
  switch (static_cast<PortRequest>(type)) {
    case PortRequest::kGesture:
      return "gesture requests are not supported by this program";
    case PortRequest::kTouchFrame:
      return "touch frames are not supported by this program";
    case PortRequest::kGuidePrompt:
      return "guide prompts are not supported by this program";
    default:
      return port::FrameStatusText(FrameStatus::kUnknownType);
  }
}

bool PortServer::SetClass(const char16_t* className, std::string* error) {
  className_ = className != nullptr ? ToUtf8(className) : std::string();
  if (!port::ValidClassName(className_)) {
    *error = "invalid class name \"" + className_ + "\"";
    return false;
  }
  return port::PortDirs(&dir_, error);
}

// Locks the class file. Until PublishPid the file is empty, so clients see the class
// starting and wait for it.
ClassReservation PortServer::TakeClass(long* ownerPid, std::string* error) {
  *ownerPid = 0;
  lockPath_ = port::ClassLockPath(dir_, className_);
  lockFd_ = open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kLockFileMode);
  if (lockFd_ < 0) {
    *error = lockPath_ + ": cannot open: " + std::strerror(errno);
    return ClassReservation::kFailed;
  }
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (fcntl(lockFd_, F_OFD_SETLK, &lock) != 0) {
    long pid = 0;
    const bool owned = port::ReadClassOwner(lockPath_, &pid) == port::ClassOwner::kOwned;
    if (owned) *ownerPid = pid;
    *error = "class \"" + className_ + "\" is already served" +
             (owned ? " by process " + std::to_string(pid) : std::string());
    close(lockFd_);
    lockFd_ = -1;
    return ClassReservation::kTaken;
  }
  if (ftruncate(lockFd_, 0) != 0) {
    *error = lockPath_ + ": cannot write: " + std::strerror(errno);
    ReleaseClass();
    return ClassReservation::kFailed;
  }
  return ClassReservation::kReserved;
}

// The file is never unlinked (that would let two owners lock two different files);
// the pid is rewritten by each owner and cleared when it stops.
bool PortServer::PublishPid(std::string* error) {
  const std::string pid = std::to_string(getpid()) + "\n";
  if (pwrite(lockFd_, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
    *error = lockPath_ + ": cannot write: " + std::strerror(errno);
    return false;
  }
  return true;
}

void PortServer::ReleaseClass() {
  if (lockFd_ < 0) return;
  if (ftruncate(lockFd_, 0) != 0) {
    // The lock is released below all the same; a reader then finds the class free.
  }
  close(lockFd_);
  lockFd_ = -1;
}

ClassReservation PortServer::Reserve(const char16_t* className, long* ownerPid,
                                     std::string* error) {
  *ownerPid = 0;
  if (running_ || lockFd_ >= 0) {
    *error = "the message port already holds a class";
    return ClassReservation::kFailed;
  }
  if (!SetClass(className, error)) return ClassReservation::kFailed;
  return TakeClass(ownerPid, error);
}

// Removes listeners of processes that are gone: a socket file nobody listens on answers
// ECONNREFUSED. Only finished names (<pid>.sock) are probed; a server that is starting
// binds under a temporary name, which is removed only when its process is gone.
void PortServer::SweepStale() {
  const std::string portsDir = dir_ + "/ports";
  DIR* d = opendir(portsDir.c_str());
  if (d == nullptr) return;
  while (dirent* entry = readdir(d)) {
    const std::string name = entry->d_name;
    const std::string path = portsDir + "/" + name;
    char* end = nullptr;
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".sock") == 0) {
      const int fd = port::SeqpacketSocket();
      if (fd < 0) continue;
      if (!port::ConnectTo(fd, path) && (errno == ECONNREFUSED || errno == ENOTSOCK)) {
        unlink(path.c_str());
      }
      close(fd);
    } else if (name.size() > 5 && name[0] == '.' && name.compare(name.size() - 4, 4, ".tmp") == 0) {
      const long pid = std::strtol(name.c_str() + 1, &end, 10);
      if (pid > 0 && *end == '.' && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
        unlink(path.c_str());
      }
    }
  }
  closedir(d);
}

bool PortServer::Start(const char16_t* className, Hwnd mainWindow, std::string* error) {
  std::string ignored;
  if (error == nullptr) error = &ignored;
  if (running_) {
    *error = "the message port is already running";
    return false;
  }
  // A class reserved before is kept; another one lets the reservation go.
  const bool reserved = lockFd_ >= 0 && className != nullptr && ToUtf8(className) == className_;
  if (!reserved) {
    ReleaseClass();
    if (!SetClass(className, error)) return false;
  }
  SweepStale();

  socketPath_ = port::PortSocketPath(dir_, getpid());
  const std::string tempPath = dir_ + "/ports/." + std::to_string(getpid()) + ".tmp";
  if (!port::FitsSocketPath(tempPath) || !port::FitsSocketPath(socketPath_)) {
    *error = socketPath_ + ": path too long for a socket (108 bytes)";
    return false;
  }
  listenFd_ = port::SeqpacketSocket();
  if (listenFd_ < 0) {
    *error = std::string("message port socket: ") + std::strerror(errno);
    return false;
  }
  unlink(tempPath.c_str());
  // Bound under a temporary name and renamed after listen, so that a sweep by another
  // process never sees a finished name that refuses connections.
  if (!port::BindTo(listenFd_, tempPath) || listen(listenFd_, kListenBacklog) != 0 ||
      rename(tempPath.c_str(), socketPath_.c_str()) != 0) {
    *error = socketPath_ + ": cannot listen: " + std::strerror(errno);
    unlink(tempPath.c_str());
    close(listenFd_);
    listenFd_ = -1;
    return false;
  }
  long ownerPid = 0;
  if ((!reserved && TakeClass(&ownerPid, error) != ClassReservation::kReserved) ||
      !PublishPid(error)) {
    ReleaseClass();
    unlink(socketPath_.c_str());
    close(listenFd_);
    listenFd_ = -1;
    return false;
  }
  window_ = mainWindow;
  schedule_.Start();
  in_.assign(kPortMaxFrame + 1, 0);
  out_.assign(kPortMaxFrame, 0);
  port::InstallBuiltinRequests();
  notedUidCount_ = 0;
  running_ = true;
  acceptPaused_ = false;
  AddLoopFd(listenFd_, &PortServer::OnListener, this);
  AddLoopHook(&PortServer::OnLoopTick, this);
  return true;
}

void PortServer::Stop() {
  if (!running_) {
    ReleaseClass();  // only reserved
    return;
  }
  running_ = false;
  for (auto& connection : connections_) {
    if (connection->fd >= 0) {
      RemoveLoopFd(connection->fd);
      close(connection->fd);
    }
  }
  connections_.clear();
  schedule_.Stop();
  RemoveLoopHook(&PortServer::OnLoopTick, this);
  RemoveLoopFd(listenFd_);
  unlink(socketPath_.c_str());
  close(listenFd_);
  listenFd_ = -1;
  ReleaseClass();
  window_ = kNoHandle;
}

void PortServer::OnListener(int, void* context) {
  static_cast<PortServer*>(context)->AcceptPending();
}

void PortServer::OnConnection(int, void* context) {
  g_server.Serve(static_cast<Connection*>(context));
}

void PortServer::AcceptPending() {
  // Connections dropped since the last accept are freed here, outside their handlers.
  std::erase_if(connections_, [](const auto& c) { return c->fd < 0; });
  for (int i = 0; i < kAcceptsPerTurn; ++i) {
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      // The pending connection stays pending, so the listener would poll readable again
      // at once: rest it instead of spinning.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
        PauseAccepting();
      return;
    }
    uid_t uid = 0;
    pid_t pid = 0;
    if (!port::PeerCredentials(fd, &uid, &pid)) {
      close(fd);
      continue;
    }
    // Every connection busy: the newcomer's requests are answered so, then it is closed.
    const bool busy = connections_.size() >= kMaxConnections && !DropLongestIdle();
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    if (++nextId_ == 0) ++nextId_;
    connection->id = nextId_;
    connection->lastActive = ++activity_;
    connection->pid = pid;
    if (uid != geteuid()) {
      connection->refused = true;
      NoteRefusedPeer(uid);
    }
    connection->busy = busy;
    AddLoopFd(fd, &PortServer::OnConnection, connection.get());
    connections_.push_back(std::move(connection));
  }
}

void PortServer::NoteRefusedPeer(uid_t uid) {
  std::size_t i = 0;
  while (i < notedUidCount_ && notedUids_[i] != uid) ++i;
  if (i == notedUidCount_ && notedUidCount_ < kNotedUids) {
    notedUids_[notedUidCount_++] = uid;
    DebugOutputUtf8("message port: refused a peer of uid " + std::to_string(uid) +
                    " (not the owner)\n");
  }
}

// A peer of another user, or one that came when every connection was busy, has its
// requests read (closing on unread data would reset the connection and lose the answer),
// each answered with a refusal, and is then closed.
void PortServer::RefuseAll(Connection* connection) {
  for (int i = 0; i < kFramesPerTurn; ++i) {
    const ssize_t n = recv(connection->fd, in_.data(), in_.size(), MSG_DONTWAIT | MSG_TRUNC);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    Frame frame;
    port::DecodeFrame(in_.data(), static_cast<std::size_t>(n), &frame);
    const bool sent =
        connection->refused
            ? Send(connection->fd, frame.type, static_cast<std::int32_t>(kErrorAccessDenied),
                   "refused: the program belongs to another user")
            : Send(connection->fd, frame.type, static_cast<std::int32_t>(kErrorBusy),
                   "the message port serves " + std::to_string(kMaxConnections) +
                       " busy connections; try again");
    if (!sent) break;
  }
  Drop(connection);
}

bool PortServer::DropLongestIdle() {
  Connection* oldest = nullptr;
  for (const auto& c : connections_) {
    if (!schedule_.Evictable(*c) || HasUnread(c->fd)) continue;
    if (!oldest || c->lastActive < oldest->lastActive) oldest = c.get();
  }
  if (!oldest) return false;
  Drop(oldest);
  std::erase_if(connections_, [](const auto& c) { return c->fd < 0; });
  return true;
}

bool PortServer::HasUnread(int fd) {
  std::uint8_t byte = 0;
  return recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK) > 0;
}

void PortServer::PauseAccepting() {
  if (acceptPaused_) return;
  RemoveLoopFd(listenFd_);
  acceptPaused_ = true;
  resumeAcceptAt_ = GetTickCount() + kAcceptPauseMs;
}

std::uint32_t PortServer::OnLoopTick(std::uint32_t nowTicks, void* context) {
  auto* server = static_cast<PortServer*>(context);
  server->schedule_.NextTurn();
  std::uint32_t deadline = server->running_ ? server->schedule_.CheckWaits(nowTicks) : kInfinite;
  if (!server->acceptPaused_) return deadline;
  if (!port::TickReached(nowTicks, server->resumeAcceptAt_))
    return port::SoonerTick(deadline, server->resumeAcceptAt_, nowTicks);
  server->acceptPaused_ = false;
  if (server->running_) AddLoopFd(server->listenFd_, &PortServer::OnListener, server);
  return deadline;
}

void PortServer::Watch(Connection* connection) {
  AddLoopFd(connection->fd, &PortServer::OnConnection, connection);
}

void PortServer::Unwatch(Connection* connection) {
  RemoveLoopFd(connection->fd);
}

void PortServer::Drop(Connection* connection) {
  if (connection->fd < 0) return;
  if (connection->polled) RemoveLoopFd(connection->fd);
  close(connection->fd);
  connection->fd = -1;
  schedule_.Forget(connection);
}

void PortServer::Serve(Connection* connection) {
  if (!running_ || connection->fd < 0) return;
  if (connection->refused || connection->busy) return RefuseAll(connection);
  for (int i = 0; i < kFramesPerTurn; ++i) {
    if (!schedule_.MayRead(*connection)) return schedule_.Pause(connection);
    if (schedule_.SessionOpen()) {
      // Another's session holds gestures only: look at the type before reading.
      std::uint8_t header[2] = {};
      const ssize_t peeked = recv(connection->fd, header, sizeof header, MSG_DONTWAIT | MSG_PEEK);
      if (peeked == sizeof header &&
          schedule_.HoldsBack(*connection, static_cast<std::uint16_t>(header[0] | header[1] << 8)))
        return schedule_.HoldForSession(connection);
    }
    // MSG_TRUNC makes recv return the real length of a message larger than the buffer.
    const ssize_t n = recv(connection->fd, in_.data(), in_.size(), MSG_DONTWAIT | MSG_TRUNC);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) Drop(connection);
      return;
    }
    if (n == 0) {  // the peer closed (we never send empty messages either)
      Drop(connection);
      return;
    }
    connection->lastActive = ++activity_;
    schedule_.FrameRead(connection, n >= 2 ? static_cast<std::uint16_t>(in_[0] | in_[1] << 8) : 0);
    if (!HandleFrame(connection, static_cast<std::size_t>(n))) {
      Drop(connection);
      return;
    }
    if (!running_ || connection->fd < 0) return;  // a handler stopped the port, or it went
  }
}

bool PortServer::Send(int fd, std::uint16_t type, std::int32_t status, std::string_view text) {
  const std::size_t size = port::EncodeReply(out_.data(), out_.size(), type, status, text);
  for (;;) {
    const ssize_t sent = send(fd, out_.data(), size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent == static_cast<ssize_t>(size)) return true;
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p = {fd, POLLOUT, 0};
      if (poll(&p, 1, kReplySendWaitMs) > 0) continue;
    }
    return false;
  }
}

bool PortServer::HandleFrame(Connection* connection, std::size_t size) {
  Frame frame;
  const FrameStatus frameStatus = port::DecodeFrame(in_.data(), size, &frame);
  if (frameStatus != FrameStatus::kOk) {
    return schedule_.Answer(connection, frame.type, static_cast<std::int32_t>(kErrorInvalidData),
                            port::FrameStatusText(frameStatus));
  }
  const PortHandler handler = g_handlers[frame.type].load(std::memory_order_acquire);
  if (handler == nullptr) {
    return schedule_.Answer(connection, frame.type,
                            static_cast<std::int32_t>(kErrorInvalidParameter),
                            UnservedText(frame.type));
  }
  schedule_.BeginServing(connection, frame.type);
  const PortReply reply = handler(window_, frame.payload, frame.size);
  if (schedule_.EndServing()) return connection->fd >= 0;  // answered later
  return schedule_.Answer(connection, frame.type, reply.status, reply.text);
}

}  // namespace

ClassReservation ReserveMessagePortClass(const char16_t* className, long* ownerPid,
                                         std::string* error) {
  return g_server.Reserve(className, ownerPid, error);
}

bool StartMessagePort(const char16_t* className, Hwnd mainWindow, std::string* error) {
  return g_server.Start(className, mainWindow, error);
}

void StopMessagePort() {
  g_server.Stop();
}

PortTicket PortDeferReply() {
  return g_server.Schedule().DeferReply();
}

void PortCompleteReply(PortTicket ticket, std::int32_t status, std::string_view text) {
  if (ticket != kNoPortTicket) g_server.Schedule().CompleteReply(ticket, status, text);
}

PortSessionHolder PortBeginSession() {
  return g_server.Running() ? g_server.Schedule().BeginSession() : kNoPortSession;
}

PortSessionHolder PortBeginEngineSession() {
  return g_server.Running() ? g_server.Schedule().BeginSession(true) : kNoPortSession;
}

void PortEndSession(PortSessionHolder holder) {
  g_server.Schedule().EndSession(holder);
}

PortSessionHolder PortServingHolder() {
  return g_server.Schedule().ServingHolder();
}

bool PortServingSessionEnded(bool forget) {
  return g_server.Schedule().ServingSessionEnded(forget);
}

void SetPortSessionAbandonHook(void (*hook)(PortSessionHolder holder)) {
  g_server.Schedule().SetAbandonHook(hook);
}

namespace port {
bool ServingConnectionHandled(std::uint64_t* handled, std::uint64_t* spanUs) {
  return g_server.Schedule().ServingHandled(handled, spanUs);
}
}  // namespace port

void SetPortHandler(PortRequest type, PortHandler handler) {
  const auto slot = static_cast<std::size_t>(type);
  if (slot < kHandlerSlots) g_handlers[slot].store(handler, std::memory_order_release);
}

}  // namespace plat
