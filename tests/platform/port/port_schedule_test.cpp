// The port's schedule of sessions on its own, with a clock of the test's and a host that
// records what the schedule asks of the transport: which requests a session holds, its
// limit of silence, what its holder is told, and which connections may make room.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/debug.h"
#include "platform/port/port.h"
#include "platform/port/port_schedule.h"

namespace {

using plat::port::Connection;
using plat::port::Schedule;
using plat::port::SessionHolder;
using ::testing::HasSubstr;

constexpr auto kGesture = static_cast<std::uint16_t>(plat::PortRequest::kGesture);
constexpr auto kTouchFrame = static_cast<std::uint16_t>(plat::PortRequest::kTouchFrame);
constexpr auto kPing = static_cast<std::uint16_t>(plat::PortRequest::kPing);
constexpr auto kPost = static_cast<std::uint16_t>(plat::PortRequest::kPost);
constexpr auto kSnapshot = static_cast<std::uint16_t>(plat::PortRequest::kSnapshot);
constexpr auto kText = static_cast<std::uint16_t>(plat::PortRequest::kGetText);

std::uint32_t g_now = 0;
std::uint32_t Now() {
  return g_now;
}
std::vector<SessionHolder> g_abandoned;
void NoteAbandoned(SessionHolder holder) {
  g_abandoned.push_back(holder);
}

class RecordingHost : public plat::port::ScheduleHost {
 public:
  void Watch(Connection* c) override { watched.push_back(c->id); }
  void Unwatch(Connection* c) override { unwatched.push_back(c->id); }
  bool Send(int, std::uint16_t, std::int32_t status, std::string_view) override {
    sent.push_back(status);
    return true;
  }
  void Drop(Connection* c) override { c->fd = -1; }
  std::vector<std::uint32_t> watched, unwatched;
  std::vector<std::int32_t> sent;
};

class PortScheduleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_now = 1000;
    g_abandoned.clear();
    for (std::uint32_t id = 1; id <= 4; ++id) {
      auto c = std::make_unique<Connection>();
      c->fd = static_cast<int>(10 + id);
      c->id = id;
      c->pid = 4240 + id;
      connections_.push_back(std::move(c));
    }
    schedule_.Start();
    schedule_.SetAbandonHook(&NoteAbandoned);
    plat::DebugCaptureBegin();
  }
  void TearDown() override {
    plat::DebugCaptureEnd();
    schedule_.Stop();
  }

  Connection* C(std::uint32_t id) { return connections_[id - 1].get(); }

  // Reads and serves one request of `type` from `c`; a gesture is deferred and, unless
  // `pending`, answered by the window at once. Returns its ticket.
  plat::PortTicket Serve(std::uint32_t id, std::uint16_t type, bool begin = false, bool end = false,
                         bool pending = false) {
    Connection* c = C(id);
    schedule_.FrameRead(c, type);
    schedule_.BeginServing(c, type);
    plat::PortTicket ticket = plat::kNoPortTicket;
    if (type == kGesture) ticket = schedule_.DeferReply();
    if (begin) schedule_.BeginSession();
    if (end) schedule_.EndSession(schedule_.ServingHolder());
    schedule_.EndServing();
    if (ticket != plat::kNoPortTicket && !pending) schedule_.CompleteReply(ticket, 0, {});
    return ticket;
  }
  // A few loop turns with nothing else happening, at the current time.
  void Turns(int n = 3) {
    for (int i = 0; i < n; ++i) {
      schedule_.NextTurn();
      schedule_.CheckWaits(g_now);
    }
  }
  bool Watched(std::uint32_t id) const {
    for (std::uint32_t w : host_.watched)
      if (w == id) return true;
    return false;
  }

  RecordingHost host_;
  plat::port::ConnectionList connections_;
  Schedule schedule_{&host_, &connections_, &Now};
};

TEST_F(PortScheduleTest, ASessionHoldsOnlyTheOthersGesturesAndTouchFrames) {
  Serve(1, kGesture, /*begin=*/true);
  ASSERT_EQ(schedule_.Holder(), 1u);
  Turns();  // the batch of the BEGIN painted
  struct Case {
    std::uint32_t from;
    std::uint16_t type;
    bool held;
  };
  const Case cases[] = {
      {2, kGesture, true},   {2, kTouchFrame, true}, {2, kPing, false},    {2, kPost, false},
      {2, kSnapshot, false}, {2, kText, false},      {1, kGesture, false}, {1, kTouchFrame, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("from " + std::to_string(c.from) + " type " + std::to_string(c.type));
    EXPECT_EQ(schedule_.HoldsBack(*C(c.from), c.type), c.held);
    EXPECT_TRUE(schedule_.MayRead(*C(c.from))) << "requests other than gestures are read at once";
  }
  // The engine's own session lets every connection's touch frames feed it.
  Serve(1, kGesture, false, /*end=*/true);
  ASSERT_NE(schedule_.BeginSession(/*engine=*/true), plat::port::kNoSession);
  EXPECT_TRUE(schedule_.HoldsBack(*C(2), kGesture));
  EXPECT_FALSE(schedule_.HoldsBack(*C(2), kTouchFrame));
  EXPECT_FALSE(schedule_.HoldsBack(*C(2), kPing));
  // A second session waits for the first.
  schedule_.BeginServing(C(3), kGesture);
  EXPECT_EQ(schedule_.BeginSession(), plat::port::kNoSession);
  schedule_.EndServing();
}

TEST_F(PortScheduleTest, ASilentSessionIsAbandonedOnceItsHolderIsToldAndTheHeldGoOn) {
  Serve(1, kGesture, /*begin=*/true);  // t = 1000
  schedule_.HoldForSession(C(2));      // its next request is a gesture
  EXPECT_THAT(host_.unwatched, ::testing::Contains(2u));
  Turns();
  EXPECT_FALSE(Watched(2)) << "held while the session is open";

  // Pings and posts are no gestures: they keep nothing alive.
  g_now = 2500;
  Serve(1, kPing);
  Serve(1, kPost);
  g_now = 2999;
  EXPECT_EQ(schedule_.CheckWaits(g_now), 3000u) << "looks again when the limit passes";
  EXPECT_EQ(schedule_.Holder(), 1u);
  EXPECT_TRUE(g_abandoned.empty());

  g_now = 3000;
  schedule_.NextTurn();
  EXPECT_EQ(schedule_.CheckWaits(g_now), 3000u) << "looks again at once: the held go on";
  Turns();
  EXPECT_FALSE(schedule_.SessionOpen());
  EXPECT_EQ(g_abandoned, std::vector<SessionHolder>{1u});
  const std::string log = plat::DebugCaptured();
  EXPECT_EQ(log,
            "message port: abandoned the gesture session of process 4241 (no gesture for 2 s); "
            "its statistics are not shown\n");
  EXPECT_TRUE(Watched(2)) << "the held connection goes on";

  // Its holder learns of it at its next gesture, until it begins again.
  schedule_.BeginServing(C(1), kGesture);
  EXPECT_TRUE(schedule_.ServingSessionEnded(false));
  EXPECT_TRUE(schedule_.ServingSessionEnded(false));
  schedule_.BeginSession();
  EXPECT_FALSE(schedule_.ServingSessionEnded(false));
  schedule_.EndServing();
  schedule_.BeginServing(C(2), kGesture);
  EXPECT_FALSE(schedule_.ServingSessionEnded(false)) << "only the holder was told";
  schedule_.EndServing();
}

TEST_F(PortScheduleTest, SilenceIsCountedFromTheLastGestureReadOrHandled) {
  struct Case {
    const char* what;
    std::uint32_t lastGestureAt;  // read at this time
    bool pendingUntil;            // its reply came only at `handledAt`
    std::uint32_t handledAt;
    std::uint32_t abandonedAt;
  };
  const Case cases[] = {
      {"a gesture read later", 2900, false, 0, 4900},
      {"a gesture the window took long to handle", 1500, true, 4000, 6000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_now = 1000;
    g_abandoned.clear();
    Serve(1, kGesture, /*begin=*/true);
    g_now = c.lastGestureAt;
    const plat::PortTicket ticket = Serve(1, kGesture, false, false, c.pendingUntil);
    if (c.pendingUntil) {
      g_now = c.handledAt - 1;
      Turns(1);
      EXPECT_EQ(schedule_.Holder(), 1u) << "the window's time is not silence";
      g_now = c.handledAt;
      schedule_.CompleteReply(ticket, 0, {});
    }
    g_now = c.abandonedAt - 1;
    Turns(1);
    EXPECT_EQ(schedule_.Holder(), 1u);
    g_now = c.abandonedAt;
    Turns(1);
    EXPECT_FALSE(schedule_.SessionOpen());
    EXPECT_EQ(g_abandoned.size(), 1u);
  }
}

TEST_F(PortScheduleTest, EngineSessionsFromLocalInputHaveNoLimitThoseFromThePortDo) {
  // Local input (outside any request): no limit.
  ASSERT_EQ(schedule_.BeginSession(/*engine=*/true), plat::port::kLocalInput);
  g_now = 60000;
  Turns();
  EXPECT_EQ(schedule_.Holder(), plat::port::kLocalInput);
  schedule_.EndSession(plat::port::kLocalInput);

  // Begun by a touch frame of connection 3, fed on by connection 4: silence counts from
  // the touch frames, and the last feeder is named and told.
  schedule_.FrameRead(C(3), kTouchFrame);
  schedule_.BeginServing(C(3), kTouchFrame);
  ASSERT_EQ(schedule_.BeginSession(/*engine=*/true), plat::port::kLocalInput);
  schedule_.EndServing();
  g_now = 61500;
  schedule_.FrameRead(C(4), kTouchFrame);
  g_now = 63499;
  Turns(1);
  EXPECT_TRUE(schedule_.SessionOpen());
  g_now = 63500;
  Turns(1);
  EXPECT_FALSE(schedule_.SessionOpen());
  EXPECT_EQ(g_abandoned, std::vector<SessionHolder>{plat::port::kLocalInput});
  EXPECT_THAT(plat::DebugCaptured(),
              HasSubstr("session of the gesture engine, fed by process 4244 (no touch frame"));
  schedule_.BeginServing(C(4), kTouchFrame);
  EXPECT_TRUE(schedule_.ServingSessionEnded(/*forget=*/true));
  EXPECT_FALSE(schedule_.ServingSessionEnded(false)) << "told once";
  schedule_.EndServing();
}

TEST_F(PortScheduleTest, AHolderThatGoesAbandonsItsSessionAndNoneButIdleOnesMakeRoom) {
  Serve(1, kGesture, /*begin=*/true);
  schedule_.HoldForSession(C(2));
  const plat::PortTicket pending = Serve(3, kPing);  // answered: idle again
  (void)pending;
  schedule_.FrameRead(C(4), kPost);  // 4 waits for a deferred reply: in flight
  schedule_.BeginServing(C(4), kGesture);
  ASSERT_NE(schedule_.DeferReply(), plat::kNoPortTicket);
  schedule_.EndServing();

  EXPECT_FALSE(schedule_.Evictable(*C(1))) << "holds the session";
  EXPECT_FALSE(schedule_.Evictable(*C(2))) << "a request held";
  EXPECT_TRUE(schedule_.Evictable(*C(3)));
  EXPECT_FALSE(schedule_.Evictable(*C(4))) << "a reply outstanding";

  C(1)->fd = -1;
  schedule_.Forget(C(1));
  EXPECT_FALSE(schedule_.SessionOpen());
  EXPECT_THAT(plat::DebugCaptured(), HasSubstr("session of process 4241 (its connection closed)"));
  EXPECT_FALSE(schedule_.HoldsBack(*C(2), kGesture));
}

}  // namespace
