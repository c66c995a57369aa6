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
// - A session (ServeOnlyCurrent) lets only its connection be read until ServeAll, until
//   the connection goes, or until it has had nothing outstanding and sent nothing for
//   kPortSessionIdleMs. The connections that waited are then read before it, in the
//   order they came to wait.
// - A deferred reply still outstanding after kPortUnhandledReplyMs is given as a
//   timeout; one completed off the GUI thread is sent on the GUI thread's next turn.
//
// The transport's part: before each read it asks MayRead and, when not, calls Pause
// (which takes the connection out of the loop's wait through ScheduleHost until its turn
// comes); after each read FrameRead; around each handler BeginServing and EndServing; the
// reply to each request read goes through Answer; a closed connection is passed to Forget;
// the loop hook calls NextTurn and then CheckWaits, and waits no longer than its deadline.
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
  std::uint32_t id = 0;          // never 0; the tickets of its deferred replies name it
  bool refused = false;          // a peer of another user: every request it sent is refused
  std::uint64_t lastActive = 0;  // the server's activity count at its accept or last request
  // Kept by the schedule.
  bool polled = true;           // its descriptor is in the loop's wait
  bool yielded = false;         // it let its session go while others waited: it goes last
  bool listed = false;          // in the list of waiting connections
  std::uint64_t waitOrder = 0;  // when it came to wait (0: it does not), smaller first
  std::uint32_t lastFrameTick = 0;
  ReplyQueue replies;
  std::uint64_t handled = 0;          // deferred replies answered with status 0
  std::int64_t firstDeferredUs = -1;  // when its first deferred request was read
  std::int64_t lastHandledUs = -1;
};

using ConnectionList = std::vector<std::unique_ptr<Connection>>;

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
  Schedule(ScheduleHost* host, const ConnectionList* connections)
      : host_(host), connections_(connections) {}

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
  // A frame was read from it.
  void FrameRead(Connection* connection);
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
  void ServeOnlyCurrent();
  void ServeAll();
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
  std::uint32_t exclusive_ = 0;  // the connection whose session is the only one read; 0: none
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
