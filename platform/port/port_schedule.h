// When the message port's server reads a connection and in what order its replies go
// out: the port's back-pressure and its sessions. The transport (port_server.cpp) owns
// the connections, their descriptors and the sending; the schedule decides.
//
// - A handler may leave its reply for later (DeferReply, a gesture answered once the
//   window has handled it); the replies of a connection go out in the order of its
//   requests, later ones queued behind the one that waits (port_replies.h).
// - Connections are read in batches: at most kFramesPerTurn frames each per loop turn,
//   and none again while a reply of an earlier turn is outstanding, so the window's
//   queue holds at most one batch. Once all are answered the waiting connections go on
//   in the next-but-one turn, after the window has painted.
// - A session (BeginSession) holds the gesture requests of every other connection (and
//   their touch frames, which make gestures) until EndSession, until its holder goes, or
//   until its holder has had nothing outstanding and sent no gesture for
//   kPortSessionIdleMs: then the session is abandoned (one debug line says whose) and
//   the holder's next gesture is refused. Every other request (ping, post, snapshot,
//   text) is served at once, sessions or not. The connections that waited are read
//   before the holder, in the order they came to wait. The gesture engine's own sessions
//   (from local input) hold the others' gesture requests in the same way.
// - A deferred reply still outstanding after kPortUnhandledReplyMs is given as a
//   timeout; one completed off the GUI thread is sent on the GUI thread's next turn.
//
// The transport's part: before each read it asks MayRead and, when not, calls Pause
// (which takes the connection out of the loop's wait through ScheduleHost until its turn
// comes); while SessionOpen it peeks at the next frame's type and calls HoldForSession
// when HoldsBack says so; after each read FrameRead; around each handler BeginServing and
// EndServing; the reply to each request read goes through Answer; a closed connection is passed to
// Forget; the loop hook calls NextTurn and then CheckWaits, and waits no longer than its deadline.
// Everything runs on the GUI thread except CompleteReply, which any thread may call. A
// request served on the GUI thread allocates nothing here beyond a reply text longer than
// a string's own buffer (the lists keep their room once grown).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/port/port.h"
#include "platform/port/port_replies.h"

namespace plat::port {

constexpr int kFramesPerTurn = 64;  // then let the loop paint
static_assert(kFramesPerTurn <= ReplyQueue::kCapacity);

// Whether the tick count `deadline` has come at `now` (wrapping).
bool TickReached(std::uint32_t now, std::uint32_t deadline);
// The sooner of two tick deadlines seen from `now` (kInfinite: none).
std::uint32_t SoonerTick(std::uint32_t a, std::uint32_t b, std::uint32_t now);

struct Connection {
  // Kept by the transport.
  int fd = -1;
  long pid = 0;                  // the peer's process, for messages
  std::uint32_t id = 0;          // never 0; the tickets of its deferred replies name it
  bool refused = false;          // a peer of another user: every request it sent is refused
  bool busy = false;             // no room: every request it sent is answered "busy"
  std::uint64_t lastActive = 0;  // the server's activity count at its accept or last request
  // Kept by the schedule.
  bool polled = true;           // its descriptor is in the loop's wait
  bool yielded = false;         // it let its session go while others waited: it goes last
  bool listed = false;          // in the list of waiting connections
  bool heldBySession = false;   // its next request is a gesture and another holds a session
  bool sessionEnded = false;    // its session was abandoned: its next gesture is refused
  std::uint64_t waitOrder = 0;  // when it came to wait (0: it does not), smaller first
  ReplyQueue replies;
  std::uint64_t handled = 0;          // deferred replies answered with status 0
  std::int64_t firstDeferredUs = -1;  // when its first deferred request was read
  std::int64_t lastHandledUs = -1;
};

using ConnectionList = std::vector<std::unique_ptr<Connection>>;

// Who holds the session: a connection's id, or the gesture engine's local input.
using SessionHolder = std::uint32_t;
constexpr SessionHolder kNoSession = 0;
constexpr SessionHolder kLocalInput = 0xFFFFFFFFu;

// Whether a request of `type` is a gesture (or makes gestures): the requests a session
// holds.
bool IsGestureRequest(std::uint16_t type);

// What the schedule needs of the transport.
class ScheduleHost {
 public:
  // Puts the connection's descriptor into the loop's wait, or takes it out.
  virtual void Watch(Connection* connection) = 0;
  virtual void Unwatch(Connection* connection) = 0;
  // Sends one reply now; false when the peer must go.
  virtual bool Send(int fd, std::uint16_t type, std::int32_t status, std::string_view text) = 0;
  // Closes the connection (and calls Forget).
  virtual void Drop(Connection* connection) = 0;

 protected:
  ~ScheduleHost() = default;
};

class Schedule {
 public:
  // `connections` is the transport's list; the schedule looks connections up in it.
  using Clock = std::uint32_t (*)();
  // `clock` gives the tick count (GetTickCount unless a test injects its own).
  Schedule(ScheduleHost* host, const ConnectionList* connections, Clock clock = nullptr);

  // The server starts serving on the calling thread, or stops.
  void Start();
  void Stop();

  // Counts a loop turn; called by the loop hook before CheckWaits.
  void NextTurn() { ++turn_; }
  // Answers stale deferred replies and a session whose owner fell silent, sends replies
  // completed on other threads, resumes waiting connections when their turn has come;
  // the deadline at which it wants to look again.
  std::uint32_t CheckWaits(std::uint32_t nowTicks);

  // Whether `connection` may be read now.
  bool MayRead(const Connection& connection) const;
  // Takes it out of the loop's wait until ResumeWaiting lets it go on.
  void Pause(Connection* connection);
  // A frame of `type` was read from it.
  void FrameRead(Connection* connection, std::uint16_t type);
  // Whether a session is open, and whether a request of `type` from `connection` must wait
  // for its end; HoldForSession then takes the connection out of the loop's wait until
  // the session ends.
  bool SessionOpen() const { return holder_ != kNoSession; }
  bool HoldsBack(const Connection& connection, std::uint16_t type) const;
  void HoldForSession(Connection* connection);
  // Whether `connection` may be evicted to make room for a new one: not while it holds
  // the session, waits (paused or held) or has replies outstanding.
  bool Evictable(const Connection& connection) const;
  // A connection that went (its descriptor closed): forgets it.
  void Forget(Connection* connection);

  // Around a handler's call for a request of `type` from `connection`. EndServing is
  // true when the handler deferred its reply.
  void BeginServing(Connection* connection, std::uint16_t type);
  bool EndServing();
  // Sends a reply, or queues it behind the connection's earlier unanswered ones; false
  // when the peer must go.
  bool Answer(Connection* connection, std::uint16_t type, std::int32_t status,
              std::string_view text);

  PortTicket DeferReply();
  void CompleteReply(PortTicket ticket, std::int32_t status, std::string_view text);
  // Sessions. BeginSession inside a request makes the connection served the holder (and
  // forgets that an earlier session of its was abandoned); outside a request the holder
  // is the local input. It returns the holder, kNoSession when another holds one.
  // EndSession(holder) ends the session if `holder` still holds it.
  // `engine`: the gesture engine's session (held by the local input whatever fed it);
  // one begun by a touch frame from the port has the limit of silence, counted from the
  // touch frames, and its last feeder learns of its end.
  SessionHolder BeginSession(bool engine = false);
  void EndSession(SessionHolder holder);
  // Whether the session of the connection served was abandoned (until its next BEGIN).
  bool ServingSessionEnded(bool forget);
  SessionHolder ServingHolder() const { return serving_ != nullptr ? serving_->id : kLocalInput; }
  // Called with the holder of a session abandoned for silence or by its holder's going
  // (the gesture engine drops its contacts when the session was its own).
  using AbandonHook = void (*)(SessionHolder holder);
  void SetAbandonHook(AbandonHook hook) { abandonHook_ = hook; }
  SessionHolder Holder() const { return holder_; }
  bool ServingHandled(std::uint64_t* handled, std::uint64_t* spanUs) const;

 private:
  // A reply completed on another thread, sent on the GUI thread's next loop turn.
  struct ForeignCompletion {
    PortTicket ticket;
    std::int32_t status;
    std::string text;
  };

  // Puts back, oldest waiter first, every waiting connection that may be read once the
  // batch has been handled (all but those kept out by another's session).
  void ResumeWaiting();
  // Resumes them on the next-but-one loop turn: the message loop paints when it has no
  // posted message left, before that turn, so the window paints every batch.
  void ScheduleResume();
  Connection* Find(std::uint32_t id) const;
  // Ends the session for silence or its holder's going: says so, marks the holder.
  void Abandon(Connection* holder, const std::string& why);
  void ReleaseHeld();
  // Sends the replies at the front of the connection's queue that are ready.
  void Flush(Connection* connection);

  ScheduleHost* host_;
  const ConnectionList* connections_;
  std::thread::id thread_;       // the GUI thread, which serves the port
  std::uint32_t turn_ = 0;       // loop turns, counted by the loop hook
  std::size_t outstanding_ = 0;  // deferred replies not answered yet, all connections
  std::uint32_t batchTurn_ = 0;  // the turn in which the last of them was deferred
  bool resumePending_ = false;   // a batch was handled: the waiting go on at resumeTurn_
  std::uint32_t resumeTurn_ = 0;
  Clock clock_;
  SessionHolder holder_ = kNoSession;  // whose session holds the others' gestures
  std::uint32_t holderLastTick_ = 0;   // its last gesture read or answered
  bool holderLimited_ = false;         // it has the limit of silence
  std::uint32_t feeder_ = 0;           // the engine's session: who sent its last frame
  AbandonHook abandonHook_ = nullptr;
  std::uint64_t waitCounter_ = 0;
  std::vector<Connection*> waiting_;  // paused connections by waitOrder
  Connection* serving_ = nullptr;     // whose request a handler runs for
  std::uint16_t servingType_ = 0;
  PortTicket servingTicket_ = kNoPortTicket;  // its deferred reply, if the handler asked
  std::mutex foreignMutex_;
  std::vector<ForeignCompletion> foreign_;
  std::vector<ForeignCompletion> foreignScratch_;
};

}  // namespace plat::port
