// Replies that wait for the window: the port's back-pressure (batches of at most 64
// requests per connection, painted in between), the order of replies, sessions of one
// client that others wait for, and the replies the window never gives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/error.h"
#include "platform/port/port.h"
#include "platform/port/port_server_thread.h"
#include "platform/port/raw_port_client.h"
#include "platform/window/refresh.h"
#include "platform/window/window.h"
#include "support/test_env.h"

namespace {

using port_test::Frame;
using port_test::RawPortClient;
using port_test::RawReply;
using port_test::Received;
using ::testing::HasSubstr;

constexpr std::uint16_t kDeferredType = static_cast<std::uint16_t>(plat::PortRequest::kGesture);
constexpr std::uint16_t kPing = 1, kPost = 2;
constexpr std::uint32_t kDeferredMessage = 0x9100;  // the request, as the window gets it
constexpr std::size_t kBatch = 64;

// What a request asks of the handler and the window.
enum Kind : std::uint32_t { kPlain, kBegin, kEnd, kNever, kElsewhere };

std::vector<std::uint8_t> Request(std::uint32_t client, std::uint32_t index, Kind kind) {
  std::vector<std::uint8_t> body;
  port_test::Put32(&body, client);
  port_test::Put32(&body, index);
  port_test::Put32(&body, kind);
  return Frame(kDeferredType, body);
}

struct Handled {
  std::uint32_t client;
  std::uint32_t index;
  Kind kind;
  int paintsBefore;  // paints of the window before it was handled
};

// Shared by the handler and the window procedure (GUI thread) and the test thread.
struct Log {
  std::mutex mutex;
  std::condition_variable elsewhereGiven;
  std::vector<Handled> handled;
  std::vector<plat::PortTicket> elsewhere;  // tickets for the test thread to complete
  std::size_t posted = 0;
  std::size_t maxInWindow = 0;  // posted and not yet handled, at most
};
Log* g_log = nullptr;
port_test::PortServerThread* g_server = nullptr;

// A display clock on which a refresh passes between any two looks, so that the window
// may paint whenever its queue runs empty.
std::uint64_t RefreshEveryLook() {
  static std::atomic<std::uint64_t> us{0};
  return us.fetch_add(16667) + 16667;
}

std::uint32_t Field(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

// Defers its reply and hands the request to the window, as gesture injection does.
plat::PortReply DeferringHandler(plat::Hwnd window, const std::uint8_t* payload, std::size_t) {
  const std::uint32_t client = Field(payload), index = Field(payload + 4);
  const auto kind = static_cast<Kind>(Field(payload + 8));
  const plat::PortTicket ticket = plat::PortDeferReply();
  if (kind == kBegin) plat::PortBeginSession();
  if (kind == kEnd) plat::PortEndSession(plat::PortServingHolder());
  {
    std::lock_guard<std::mutex> lock(g_log->mutex);
    ++g_log->posted;
    g_log->maxInWindow = std::max(g_log->maxInWindow, g_log->posted - g_log->handled.size());
  }
  const auto packed =
      static_cast<plat::LParam>(std::uint64_t{client} << 40 | std::uint64_t{kind} << 32 | index);
  plat::PostMessage(window, kDeferredMessage, static_cast<plat::WParam>(ticket), packed);
  return plat::PortReply{99, "a deferred reply ignores this"};
}

// The window handles the request: it needs painting again, and the reply goes out.
void HandleInWindow(plat::Hwnd window, const Received& message) {
  if (message.message != kDeferredMessage) return;
  const auto packed = static_cast<std::uint64_t>(message.lParam);
  const Handled h{static_cast<std::uint32_t>(packed >> 40),
                  static_cast<std::uint32_t>(packed & 0xFFFFFFFFu),
                  static_cast<Kind>((packed >> 32) & 0xFF), g_server->paints()};
  const auto ticket = static_cast<plat::PortTicket>(message.wParam);
  {
    std::lock_guard<std::mutex> lock(g_log->mutex);
    g_log->handled.push_back(h);
    if (h.kind == kElsewhere) g_log->elsewhere.push_back(ticket);
  }
  g_log->elsewhereGiven.notify_all();
  plat::InvalidateRect(window, nullptr, false);
  if (h.kind != kNever && h.kind != kElsewhere)
    plat::PortCompleteReply(ticket, 0, std::to_string(h.client) + ":" + std::to_string(h.index));
}

class DeferredPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log = &log_;
    g_server = &server_;
    plat::SetDisplayClockSource(&RefreshEveryLook);
    ASSERT_TRUE(server_.Start()) << server_.error();
    plat::SetPortHandler(plat::PortRequest::kGesture, &DeferringHandler);
  }
  void TearDown() override {
    plat::SetDisplayClockSource(nullptr);
    plat::SetPortHandler(plat::PortRequest::kGesture, nullptr);
    server_.Stop();
    g_log = nullptr;
    g_server = nullptr;
  }

  // Sends `requests` on `client` from a thread of its own while this one reads the
  // replies (neither side's socket buffer then limits how far the client runs ahead).
  static std::vector<RawReply> Exchange(RawPortClient* client,
                                        const std::vector<std::vector<std::uint8_t>>& requests) {
    std::thread sender([&] {
      for (const auto& r : requests) {
        if (!client->Send(r)) return;
      }
    });
    std::vector<RawReply> replies;
    for (std::size_t i = 0; i < requests.size(); ++i) {
      replies.push_back(client->Receive());
      if (!replies.back().received) break;
    }
    sender.join();
    return replies;
  }

  testing_support::TestDirs dirs_;
  Log log_;
  port_test::PortServerThread server_{port_test::UniqueClassName("PortDeferred"), &HandleInWindow};
};

TEST_F(DeferredPortTest, RepliesWaitForTheWindowComeInOrderAndEachBatchIsPainted) {
  constexpr std::uint32_t kCount = 300;
  RawPortClient client;
  ASSERT_TRUE(client.connected());
  std::vector<std::vector<std::uint8_t>> requests;
  for (std::uint32_t i = 0; i < kCount; ++i) requests.push_back(Request(0, i, kPlain));
  // A request the port answers itself, queued behind the deferred ones.
  requests.push_back(Frame(kPost, port_test::PostBody(0x9001)));

  const std::vector<RawReply> replies = Exchange(&client, requests);
  ASSERT_EQ(replies.size(), kCount + 1);
  for (std::uint32_t i = 0; i < kCount; ++i) {
    EXPECT_EQ(replies[i].type, kDeferredType);
    EXPECT_EQ(replies[i].status, 0);
    EXPECT_EQ(replies[i].text, "0:" + std::to_string(i)) << "the replies in request order";
  }
  EXPECT_EQ(replies[kCount].type, kPost);
  EXPECT_EQ(replies[kCount].status, 0);

  // Every reply came after its handling; the window never held more than one batch, and
  // painted between batches (a refresh passes between them on this clock).
  std::lock_guard<std::mutex> lock(log_.mutex);
  ASSERT_EQ(log_.handled.size(), kCount);
  EXPECT_LE(log_.maxInWindow, kBatch);
  std::map<int, std::size_t> perPaint;
  for (const Handled& h : log_.handled) ++perPaint[h.paintsBefore];
  EXPECT_GE(perPaint.size(), (kCount + kBatch - 1) / kBatch);
  for (const auto& [paints, count] : perPaint) EXPECT_LE(count, kBatch) << "after paint " << paints;

  // The connection's count: what the window handled, in what time.
  const RawReply ping = client.Call(Frame(kPing, {}));
  EXPECT_EQ(ping.status, 0);
  EXPECT_THAT(ping.text, ::testing::MatchesRegex("handled=300 us=[0-9]+"));
}

TEST_F(DeferredPortTest, SessionsOfClientsSendingAtOnceNeverInterleave) {
  constexpr std::uint32_t kClients = 4, kSessions = 15, kPerSession = 12;
  std::vector<std::unique_ptr<RawPortClient>> clients;
  for (std::uint32_t c = 0; c < kClients; ++c) {
    clients.push_back(std::make_unique<RawPortClient>());
    ASSERT_TRUE(clients.back()->connected());
  }
  std::vector<std::vector<RawReply>> replies(kClients);
  std::vector<std::thread> threads;
  for (std::uint32_t c = 0; c < kClients; ++c) {
    threads.emplace_back([&, c] {
      std::vector<std::vector<std::uint8_t>> requests;
      for (std::uint32_t s = 0; s < kSessions; ++s) {
        for (std::uint32_t i = 0; i < kPerSession; ++i) {
          const Kind kind = i == 0 ? kBegin : i + 1 == kPerSession ? kEnd : kPlain;
          requests.push_back(Request(c, s * kPerSession + i, kind));
        }
      }
      replies[c] = Exchange(clients[c].get(), requests);
    });
  }
  for (std::thread& t : threads) t.join();

  for (std::uint32_t c = 0; c < kClients; ++c) {
    ASSERT_EQ(replies[c].size(), kSessions * kPerSession) << "client " << c;
    for (std::size_t i = 0; i < replies[c].size(); ++i)
      ASSERT_EQ(replies[c][i].text, std::to_string(c) + ":" + std::to_string(i));
  }
  std::lock_guard<std::mutex> lock(log_.mutex);
  ASSERT_EQ(log_.handled.size(), kClients * kSessions * kPerSession);
  EXPECT_LE(log_.maxInWindow, kBatch * kClients);
  // From a BEGIN to its END the window sees one client only.
  std::uint32_t owner = 0;
  bool open = false;
  for (const Handled& h : log_.handled) {
    if (open) {
      ASSERT_EQ(h.client, owner) << "inside a session of client " << owner;
    }
    if (h.kind == kBegin) {
      open = true;
      owner = h.client;
    }
    if (h.kind == kEnd) open = false;
  }
}

TEST_F(DeferredPortTest, ASessionHoldsOnlyOthersGesturesUntilItsEndItsOwnerClosesOrFallsSilent) {
  enum class Ending { kEnd, kClose, kSilence };
  for (const Ending ending : {Ending::kEnd, Ending::kClose, Ending::kSilence}) {
    SCOPED_TRACE(static_cast<int>(ending));
    auto owner = std::make_unique<RawPortClient>();
    RawPortClient other;
    ASSERT_TRUE(owner->connected() && other.connected());
    ASSERT_TRUE(owner->Call(Request(1, 0, kBegin)).received);
    // Another client's gesture waits; its post and ping behind it on a second connection
    // are answered while the session is open (a close is such a post).
    ASSERT_TRUE(other.Send(Request(2, 0, kPlain)));
    RawPortClient closer;
    ASSERT_TRUE(closer.connected());
    const RawReply post = closer.Call(Frame(kPost, port_test::PostBody(0x9002)));
    EXPECT_EQ(post.status, 0);
    EXPECT_EQ(closer.Call(Frame(kPing, {})).status, 0);
    // The owner's next gesture goes through the window and back; the other's gesture,
    // sent before it, would have been answered by then had the port read it.
    ASSERT_EQ(owner->Call(Request(1, 1, kPlain)).status, 0);
    EXPECT_FALSE(other.Receive(0).received) << "a gesture read inside another's session";
    switch (ending) {
      case Ending::kEnd:
        ASSERT_EQ(owner->Call(Request(1, 2, kEnd)).status, 0);
        break;
      case Ending::kClose:
        owner.reset();
        break;
      case Ending::kSilence:  // kPortSessionIdleMs later
        break;
    }
    const RawReply reply = other.Receive();
    ASSERT_TRUE(reply.received);
    EXPECT_EQ(reply.text, "2:0");
    std::lock_guard<std::mutex> lock(log_.mutex);
    ASSERT_GE(log_.handled.size(), 3u);
    EXPECT_EQ(log_.handled.back().client, 2u) << "the held gesture came after the session";
    log_.handled.clear();
  }
}

TEST_F(DeferredPortTest, RepliesCompletedOnAnotherThreadOrNeverStillComeInOrder) {
  RawPortClient client;
  ASSERT_TRUE(client.connected());
  ASSERT_TRUE(client.Send(Request(0, 0, kElsewhere)));
  ASSERT_TRUE(client.Send(Request(0, 1, kNever)));
  ASSERT_TRUE(client.Send(Request(0, 2, kPlain)));
  // The first waits for this thread to give it.
  plat::PortTicket ticket = plat::kNoPortTicket;
  {
    std::unique_lock<std::mutex> lock(log_.mutex);
    log_.elsewhereGiven.wait_for(lock, port_test::kSafetyTimeout,
                                 [&] { return !log_.elsewhere.empty(); });
    if (!log_.elsewhere.empty()) ticket = log_.elsewhere.front();
  }
  ASSERT_NE(ticket, plat::kNoPortTicket);
  plat::PortCompleteReply(ticket, 5, "from elsewhere");
  plat::PortCompleteReply(ticket, 0, "twice");  // answered already: ignored

  RawReply reply = client.Receive();
  EXPECT_EQ(reply.status, 5);
  EXPECT_EQ(reply.text, "from elsewhere");
  // The one the window never answers times out after kPortUnhandledReplyMs, and holds
  // neither the connection nor the one after it.
  reply = client.Receive();
  ASSERT_TRUE(reply.received);
  EXPECT_EQ(reply.status, static_cast<std::int32_t>(plat::kErrorTimeout));
  EXPECT_THAT(reply.text, HasSubstr("not handled by the window"));
  reply = client.Receive();
  EXPECT_EQ(reply.status, 0);
  EXPECT_EQ(reply.text, "0:2");
  // Only the one answered with status 0 counts as handled.
  EXPECT_THAT(client.Call(Frame(kPing, {})).text, ::testing::MatchesRegex("handled=1 us=[0-9]+"));
}

}  // namespace
