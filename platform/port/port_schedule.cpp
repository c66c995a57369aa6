/*
 * Decides when the port's connections may be read and keeps track of replies given later. While a
 * request is served, DeferReply reserves a place and counts it in `outstanding_`; CompleteReply
 * fills it, sends what is ready and, at a count of zero, plans a resume that CheckWaits carries
 * out. Meanwhile Pause and HoldForSession put connections in `waiting_`, and ResumeWaiting has
 * them watched again. One gesture session at a time can hold back the gestures of other
 * connections. Completions from other threads go through a locked list; the other state has no
 * lock and belongs to the thread that called Start.
 */
#include "platform/port/port_schedule.h"

#include <algorithm>
#include <chrono>

#include "platform/base/debug.h"
#include "platform/base/error.h"
#include "platform/kernel/kernel.h"
#include "platform/window/window_system.h"

namespace plat::port {

namespace {

std::int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// The signed difference keeps this right when the tick count wraps: with now 0xFFFFFFF0 and
// deadline 0x10 it is -32, so not reached. The two must be less than 2^31 ticks apart.
bool TickReached(std::uint32_t now, std::uint32_t deadline) {
  return static_cast<std::int32_t>(now - deadline) >= 0;
}

bool IsGestureRequest(std::uint16_t type) {
  return type == static_cast<std::uint16_t>(PortRequest::kGesture) ||
         type == static_cast<std::uint16_t>(PortRequest::kTouchFrame);
}

Schedule::Schedule(ScheduleHost* host, const ConnectionList* connections, Clock clock)
    : host_(host), connections_(connections), clock_(clock != nullptr ? clock : &GetTickCount) {}

// kInfinite stands for no deadline. The others are compared by their distance from `now`, so one
// already past comes first: at 100, 90 (-10) beats 150 (+50).
std::uint32_t SoonerTick(std::uint32_t a, std::uint32_t b, std::uint32_t now) {
  if (a == kInfinite) return b;
  if (b == kInfinite) return a;
  return static_cast<std::int32_t>(a - now) <= static_cast<std::int32_t>(b - now) ? a : b;
}

void Schedule::Start() {
  // CompleteReply compares its caller with this thread to choose between direct work and the
  // locked list.
  thread_ = std::this_thread::get_id();
  outstanding_ = 0;
  holder_ = kNoSession;
  resumePending_ = false;
  waiting_.clear();
}

void Schedule::Stop() {
  waiting_.clear();
  resumePending_ = false;
  outstanding_ = 0;
  holder_ = kNoSession;
  serving_ = nullptr;
  std::lock_guard<std::mutex> lock(foreignMutex_);
  foreign_.clear();
}

// Returns the tick by which it wants to be called again, or kInfinite when nothing is pending.
// Completions from other threads are taken first, so that a reply already answered is not timed
// out below.
std::uint32_t Schedule::CheckWaits(std::uint32_t nowTicks) {
  {
    std::lock_guard<std::mutex> lock(foreignMutex_);
    // Only the swap happens under the lock, so other threads are not blocked while the replies are
    // sent.
    foreignScratch_.swap(foreign_);
  }
  for (const ForeignCompletion& c : foreignScratch_) CompleteReply(c.ticket, c.status, c.text);
  foreignScratch_.clear();

  std::uint32_t deadline = kInfinite;
  if (resumePending_) {
    if (static_cast<std::int32_t>(turn_ - resumeTurn_) >= 0) {
      resumePending_ = false;
      ResumeWaiting();
    } else {
      deadline = nowTicks;  // no waiting in this turn: the next one resumes
    }
  }
  // A reply the window never answers (a handle nobody releases) must not hold the port.
  for (std::size_t i = 0; outstanding_ > 0 && i < connections_->size(); ++i) {
    Connection* c = (*connections_)[i].get();
    std::uint32_t sequence = 0, reservedAt = 0;
    // Places were reserved in order, so the first one not yet due ends the search. `fd` is tested
    // again on each pass because completing a reply can drop the connection.
    while (c->fd >= 0 && c->replies.OldestWaiting(&sequence, &reservedAt)) {
      const std::uint32_t due = reservedAt + kPortUnhandledReplyMs;
      if (!TickReached(nowTicks, due)) {
        deadline = SoonerTick(deadline, due, nowTicks);
        break;
      }
      // A ticket has the connection id in its high 32 bits and the sequence number in the low
      // ones: id 3, sequence 5 gives 0x300000005.
      CompleteReply((PortTicket{c->id} << 32) | sequence, static_cast<std::int32_t>(kErrorTimeout),
                    "not handled by the window within " +
                        std::to_string(kPortUnhandledReplyMs / 1000) + " s");
    }
  }
  // A session whose holder has nothing outstanding and sends no gesture is abandoned.
  if (holder_ != kNoSession && holderLimited_) {
    // For the engine's session, `holder` is the connection that last fed it and may be null; its
    // time limit runs even with replies outstanding. A connection's own session is timed only
    // while none of its replies is waiting.
    const bool engine = holder_ == kLocalInput;
    Connection* holder = engine ? Find(feeder_) : Find(holder_);
    if (!engine && holder == nullptr) {
      Abandon(nullptr, "its connection closed");
    } else if (engine || holder->replies.Waiting() == 0) {
      const std::uint32_t due = holderLastTick_ + kPortSessionIdleMs;
      if (TickReached(nowTicks, due)) {
        Abandon(holder, std::string(engine ? "no touch frame" : "no gesture") + " for " +
                            std::to_string(kPortSessionIdleMs / 1000) + " s");
      } else {
        deadline = SoonerTick(deadline, due, nowTicks);
      }
    }
  }
  if (resumePending_) deadline = nowTicks;  // an ended session lets the held go on soon
  return deadline;
}

// A closed connection still in the list counts as gone, so a late ticket for it finds null.
Connection* Schedule::Find(std::uint32_t id) const {
  for (const auto& c : *connections_) {
    if (c->id == id && c->fd >= 0) return c.get();
  }
  return nullptr;
}

bool Schedule::MayRead(const Connection& connection) const {
  if (connection.yielded || connection.replies.Full() || resumePending_) return false;
  // While replies are outstanding, reading goes on only in the turn that deferred the latest one.
  // Requests arriving together thus form one batch, and later ones wait for it to finish.
  return outstanding_ == 0 || batchTurn_ == turn_;
}

// Can be called again for a connection already in the list: it is unwatched if need be but not
// added twice.
void Schedule::Pause(Connection* connection) {
  if (connection->polled) {
    host_->Unwatch(connection);
    connection->polled = false;
  }
  if (connection->listed) return;
  // A number left from an earlier wait is kept, so a connection resumed but not read since does
  // not lose its place to newer ones.
  if (connection->waitOrder == 0) connection->waitOrder = ++waitCounter_;
  connection->listed = true;
  waiting_.push_back(connection);
  // Nothing outstanding will end a batch (one that yielded its session, say): resume it
  // after the next paint all the same.
  if (outstanding_ == 0 && !resumePending_) ScheduleResume();
}

void Schedule::ResumeWaiting() {
  // List order is not enough: a connection that was paused again is appended at the end but may
  // have the older number.
  std::sort(waiting_.begin(), waiting_.end(),
            [](const Connection* a, const Connection* b) { return a->waitOrder < b->waitOrder; });
  std::size_t kept = 0;
  for (Connection* c : waiting_) {
    if (holder_ != kNoSession && c->heldBySession) {
      // Connections still held are moved to the front in place. Of A, B and C with only B held, B
      // goes to index 0 and the list shrinks to 1.
      waiting_[kept++] = c;
      continue;
    }
    // It keeps its place (waitOrder) until it is read again.
    c->listed = false;
    c->yielded = false;
    if (!c->polled) {
      host_->Watch(c);
      c->polled = true;
    }
  }
  waiting_.resize(kept);
}

// Planned in turn 7, the resume is due in turn 9. MayRead refuses every connection while it is
// pending, so turn 8 passes without reading.
void Schedule::ScheduleResume() {
  resumePending_ = true;
  resumeTurn_ = turn_ + 2;
}

void Schedule::FrameRead(Connection* connection, std::uint16_t type) {
  connection->waitOrder = 0;  // served: a later wait starts at the back
  // Only gesture requests count as activity; a holder that merely sends pings still runs into the
  // idle limit.
  if (holder_ == kNoSession || !IsGestureRequest(type)) return;
  if (connection->id == holder_) {
    holderLastTick_ = clock_();
  } else if (holder_ == kLocalInput &&
             type == static_cast<std::uint16_t>(PortRequest::kTouchFrame)) {
    holderLastTick_ = clock_();  // feeds the engine's session
    feeder_ = connection->id;
  }
}

// Only gesture requests are held back, so a ping or a snapshot from another connection is still
// served during a session.
bool Schedule::HoldsBack(const Connection& connection, std::uint16_t type) const {
  if (holder_ == kNoSession || holder_ == connection.id || !IsGestureRequest(type)) return false;
  // Touch frames feed the engine's own session.
  return !(holder_ == kLocalInput && type == static_cast<std::uint16_t>(PortRequest::kTouchFrame));
}

void Schedule::HoldForSession(Connection* connection) {
  if (connection->polled) {
    host_->Unwatch(connection);
    connection->polled = false;
  }
  // Set even for a connection that is already listed, since this mark is what makes ResumeWaiting
  // keep it. No resume is planned here: ReleaseHeld does that when the session ends.
  connection->heldBySession = true;
  if (connection->listed) return;
  if (connection->waitOrder == 0) connection->waitOrder = ++waitCounter_;
  connection->listed = true;
  waiting_.push_back(connection);
}

// Only an idle connection qualifies: one with queued replies, a place in the waiting list or the
// session would lose them.
bool Schedule::Evictable(const Connection& connection) const {
  return connection.fd >= 0 && connection.id != holder_ && connection.polled &&
         !connection.listed && connection.replies.Empty();
}

SessionHolder Schedule::BeginSession(bool engine) {
  // The session belongs to the connection being served, or to local input when the engine asks or
  // no request is being served.
  const SessionHolder holder = engine || serving_ == nullptr ? kLocalInput : serving_->id;
  if (holder_ != kNoSession && holder_ != holder) return kNoSession;
  // A repeated call by the present holder succeeds too, but only restarts the idle time.
  if (holder_ != holder) {
    // The engine's session from local input has no limit: its contacts always come up.
    holderLimited_ = holder != kLocalInput || serving_ != nullptr;
    // For a connection's own session this is its own id, which Abandon reports when the process id
    // is not known.
    feeder_ = serving_ != nullptr ? serving_->id : 0;
  }
  holder_ = holder;
  holderLastTick_ = clock_();
  if (serving_ != nullptr && holder != kLocalInput) serving_->sessionEnded = false;
  return holder;
}

void Schedule::EndSession(SessionHolder holder) {
  // An abandoned holder that ends its session late no longer matches and cannot end the session of
  // another.
  if (holder == kNoSession || holder_ != holder) return;
  holder_ = kNoSession;
  // With nobody waiting the connection need not yield. Otherwise `yielded` makes MayRead refuse it
  // until ResumeWaiting clears the mark.
  if (waiting_.empty()) return;
  // The ones that waited go first.
  if (serving_ != nullptr && serving_->id == holder) serving_->yielded = true;
  ReleaseHeld();
}

// With `forget` the mark is reported once and then cleared.
bool Schedule::ServingSessionEnded(bool forget) {
  if (serving_ == nullptr || !serving_->sessionEnded) return false;
  if (forget) serving_->sessionEnded = false;
  return true;
}

void Schedule::Abandon(Connection* holder, const std::string& why) {
  const SessionHolder was = holder_;
  // Cleared before the hook runs, so the hook already finds the port without a session; it gets
  // the former holder as its argument.
  holder_ = kNoSession;
  std::string line = "message port: abandoned the gesture session of ";
  if (was == kLocalInput) line += "the gesture engine, fed by ";
  line += holder != nullptr && holder->pid > 0 ? "process " + std::to_string(holder->pid)
                                               : "connection " + std::to_string(feeder_);
  line += " (";
  line += why;
  line += "); its statistics are not shown\n";
  DebugOutputUtf8(line);
  if (holder != nullptr) holder->sessionEnded = true;
  if (abandonHook_ != nullptr) abandonHook_(was);
  ReleaseHeld();
}

// The connections stay in the list until ResumeWaiting. If replies are outstanding, the last
// CompleteReply plans that resume instead.
void Schedule::ReleaseHeld() {
  for (Connection* c : waiting_) c->heldBySession = false;
  if (!waiting_.empty() && outstanding_ == 0 && !resumePending_) ScheduleResume();
}

void Schedule::Forget(Connection* connection) {
  // Removed first, so that Abandon and ReleaseHeld below no longer see the connection among the
  // waiting ones.
  std::erase(waiting_, connection);
  // Its gestures still reach the window; nobody waits for their replies any more.
  outstanding_ -= connection->replies.Waiting();
  // The waiting replies have been subtracted by now; left in the count, they would keep it from
  // reaching zero and the others from being resumed.
  if (holder_ == connection->id) Abandon(connection, "its connection closed");
  if (outstanding_ == 0 && !waiting_.empty()) ScheduleResume();
}

void Schedule::BeginServing(Connection* connection, std::uint16_t type) {
  serving_ = connection;
  servingType_ = type;
  servingTicket_ = kNoPortTicket;
}

// True when DeferReply was called for this request, which means that its reply comes later.
bool Schedule::EndServing() {
  serving_ = nullptr;
  return servingTicket_ != kNoPortTicket;
}

void Schedule::Flush(Connection* connection) {
  while (const ReplyQueue::Reply* r = connection->replies.ReadyFront()) {
    // Returns at once after a drop, without touching the connection again.
    if (!host_->Send(connection->fd, r->type, r->status, r->text)) return host_->Drop(connection);
    connection->replies.Pop();
  }
}

bool Schedule::Answer(Connection* connection, std::uint16_t type, std::int32_t status,
                      std::string_view text) {
  // Sent directly only when nothing is queued; otherwise it would overtake the replies to earlier
  // requests.
  if (connection->replies.Empty()) return host_->Send(connection->fd, type, status, text);
  connection->replies.PushReady(type, status, text);  // room: checked before the read
  return true;
}

PortTicket Schedule::DeferReply() {
  if (serving_ == nullptr || serving_->fd < 0) return kNoPortTicket;
  // A second call within the same request returns the same ticket, so one reply is never counted
  // twice.
  if (servingTicket_ != kNoPortTicket) return servingTicket_;
  const std::uint32_t sequence = serving_->replies.Reserve(servingType_, clock_());
  ++outstanding_;
  batchTurn_ = turn_;
  if (serving_->firstDeferredUs < 0) serving_->firstDeferredUs = NowUs();
  servingTicket_ = (PortTicket{serving_->id} << 32) | sequence;
  return servingTicket_;
}

void Schedule::CompleteReply(PortTicket ticket, std::int32_t status, std::string_view text) {
  if (std::this_thread::get_id() != thread_) {
    {
      std::lock_guard<std::mutex> lock(foreignMutex_);
      // The text is copied, since the caller's view need not last until CheckWaits handles the
      // entry.
      foreign_.push_back(ForeignCompletion{ticket, status, std::string(text)});
    }
    WakeMessageLoop();
    return;
  }
  Connection* c = Find(static_cast<std::uint32_t>(ticket >> 32));
  // A second completion, or one that comes after the timeout has answered, fails here and does not
  // lower the count again.
  if (c == nullptr || !c->replies.Fill(static_cast<std::uint32_t>(ticket), status, text)) return;
  --outstanding_;
  if (status == 0) {
    ++c->handled;
    c->lastHandledUs = NowUs();
  }
  if (c->id == holder_) holderLastTick_ = clock_();  // the window's time is not silence
  // The last use of `c`, because a failed send drops the connection.
  Flush(c);
  if (outstanding_ == 0) ScheduleResume();  // also for a connection still polled
}

// The span is 0 until a deferred reply has been answered with status 0. First deferral at 1000 and
// last answer at 4500 give 3500.
bool Schedule::ServingHandled(std::uint64_t* handled, std::uint64_t* spanUs) const {
  if (serving_ == nullptr) return false;
  *handled = serving_->handled;
  *spanUs = serving_->lastHandledUs >= serving_->firstDeferredUs && serving_->firstDeferredUs >= 0
                ? static_cast<std::uint64_t>(serving_->lastHandledUs - serving_->firstDeferredUs)
                : 0;
  return true;
}

}  // namespace plat::port
