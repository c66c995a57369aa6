// The message queue: creation inside the create call, posted order, paint after posted
// messages, quit with its code, posting from other threads and the loop's outside sources.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>

#include "platform/base/error.h"
#include "platform/kernel/kernel.h"
#include "platform/window/loop_sources.h"
#include "window_fixture.h"

namespace window_test {
namespace {

using plat::Msg;

// Drives the queue from the test's own thread and checks what each fetch, post, send or dispatch
// yields. A test sets the fixture's `handler` to answer messages, while `received` keeps what the
// window procedure saw. Tests of a waiting fetch pair a WaitProbe with a second thread: the hook
// reports that the loop is about to wait, the thread then acts, and the resulting message ends the
// fetch. Descriptor tests watch pipes whose handlers drain them and post a message naming the
// source. The last test checks tick arithmetic alone, without a window.
constexpr std::uint32_t kFirst = plat::kWmApp + 1;
constexpr std::uint32_t kSecond = plat::kWmApp + 2;
constexpr std::uint32_t kThird = plat::kWmApp + 3;
// Differs from the three messages above, so a fetch that ends on it fails the test's message check
// instead of hanging.
constexpr std::uint32_t kTimedOut = plat::kWmApp + 0x3FE;
constexpr std::uint32_t kSafetyMs = 10000;

class MessageLoopTest : public WindowTest {};

TEST_F(MessageLoopTest, CreationMessageIsDeliveredInsideTheCreateCall) {
  bool existedDuringCreate = false;
  plat::Rect clientDuringCreate{};
  handler = [&](plat::Hwnd w, std::uint32_t m, plat::WParam,
                plat::LParam) -> std::optional<plat::LResult> {
    if (m == plat::kWmCreate) {
      // Asked from inside the handler, so it proves the handle and client size are already valid
      // before TopLevel has returned.
      existedDuringCreate = plat::IsWindow(w);
      plat::GetClientRect(w, &clientDuringCreate);
    }
    return std::nullopt;
  };
  const plat::Hwnd w = TopLevel(plat::kWsVisible, 0, 0, 120, 80);
  ASSERT_NE(w, plat::kNoHandle);
  // Guards front(), which is undefined on an empty vector.
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received.front().message, plat::kWmCreate);
  EXPECT_EQ(received.front().window, w);
  EXPECT_TRUE(existedDuringCreate);
  // The style is only kWsVisible, with no frame, so the client area equals the requested 120 by
  // 80.
  EXPECT_EQ(clientDuringCreate.right, 120);
  EXPECT_EQ(clientDuringCreate.bottom, 80);
}

TEST_F(MessageLoopTest, CreationAnsweredWithMinusOneFailsAndLeavesNoWindow) {
  handler = [](plat::Hwnd, std::uint32_t m, plat::WParam,
               plat::LParam) -> std::optional<plat::LResult> {
    if (m == plat::kWmCreate) return -1;
    return std::nullopt;
  };
  EXPECT_EQ(TopLevel(), plat::kNoHandle);
  // Exactly creation and destruction: a refused window gets no other message. The assertion also
  // guards the two indexed reads below.
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[1].message, plat::kWmDestroy);
  // TopLevel returned no handle, so the one seen by the procedure is the only way to ask about the
  // window.
  EXPECT_FALSE(plat::IsWindow(received[0].window));
  EXPECT_EQ(plat::FindWindow(kClass, nullptr), plat::kNoHandle);
}

TEST_F(MessageLoopTest, PostedMessagesRunAfterTheCurrentOneInOrder) {
  const plat::Hwnd w = TopLevel(0);  // hidden: no paint in the way
  std::vector<std::string> trace;
  handler = [&](plat::Hwnd window, std::uint32_t m, plat::WParam,
                plat::LParam) -> std::optional<plat::LResult> {
    // Both posts sit between the two trace entries. If PostMessage ran the procedure directly,
    // "second" and "third" would appear before "first ends".
    if (m == kFirst) {
      trace.push_back("first begins");
      plat::PostMessage(window, kSecond, 0, 0);
      plat::PostMessage(window, kThird, 0, 0);
      trace.push_back("first ends");
    }
    if (m == kSecond) trace.push_back("second");
    if (m == kThird) trace.push_back("third");
    return 0;
  };
  ASSERT_TRUE(plat::PostMessage(w, kFirst, 0, 0));
  Pump();
  EXPECT_EQ(trace, (std::vector<std::string>{"first begins", "first ends", "second", "third"}));
}

TEST_F(MessageLoopTest, PaintComesOnlyWhenNoPostedMessageWaits) {
  const plat::Hwnd w = TopLevel();  // visible: its creation left an update region
  plat::PostMessage(w, kFirst, 11, 12);
  plat::PostMessage(w, kSecond, 0, 0);
  Msg msg{};
  // Fetches one message at a time instead of using Pump, so that the order and the fields of each
  // can be checked before anything is dispatched.
  ASSERT_EQ(plat::GetMessage(&msg, plat::kNoHandle, 0, 0), 1);
  EXPECT_EQ(msg.message, kFirst);
  EXPECT_EQ(msg.window, w);
  EXPECT_EQ(msg.wParam, 11u);
  EXPECT_EQ(msg.lParam, 12);
  ASSERT_EQ(plat::GetMessage(&msg, plat::kNoHandle, 0, 0), 1);
  EXPECT_EQ(msg.message, kSecond);
  // The update region existed before either post, yet its paint message comes third, once the
  // posted ones are used up.
  ASSERT_EQ(plat::GetMessage(&msg, plat::kNoHandle, 0, 0), 1);
  EXPECT_EQ(msg.message, plat::kWmPaint);
  EXPECT_EQ(msg.window, w);
  plat::DispatchMessage(&msg);  // default processing validates
  EXPECT_FALSE(plat::HasPaintMessage(plat::CurrentQueue()));
}

TEST_F(MessageLoopTest, QuitEndsTheFetchWithItsCodeAfterPostedMessages) {
  const plat::Hwnd w = TopLevel(0);
  plat::PostMessage(w, kFirst, 0, 0);
  plat::PostQuitMessage(7);
  Msg msg{};
  EXPECT_EQ(plat::GetMessage(&msg, plat::kNoHandle, 0, 0), 1);
  EXPECT_EQ(msg.message, kFirst);
  // Zero is the answer for the quit message alone; msg is still filled in, with the exit code in
  // wParam.
  EXPECT_EQ(plat::GetMessage(&msg, plat::kNoHandle, 0, 0), 0);
  EXPECT_EQ(msg.message, plat::kWmQuit);
  EXPECT_EQ(static_cast<int>(msg.wParam), 7);
  // The quit request is used up: the queue goes on.
  plat::PostMessage(w, kSecond, 0, 0);
  EXPECT_EQ(plat::GetMessage(&msg, plat::kNoHandle, 0, 0), 1);
  EXPECT_EQ(msg.message, kSecond);
}

TEST_F(MessageLoopTest, DestroyAndQuitAsTheMainWindowDoesIt) {
  handler = [](plat::Hwnd, std::uint32_t m, plat::WParam,
               plat::LParam) -> std::optional<plat::LResult> {
    if (m == plat::kWmDestroy) {
      plat::PostQuitMessage(0);
      return 0;
    }
    return std::nullopt;
  };
  const plat::Hwnd w = TopLevel(0);
  // The chain under test: the posted close is dispatched, the handler leaves it to default
  // processing, that destroys the window, the destroy message posts quit, and the next fetch
  // returns 0.
  plat::PostMessage(w, plat::kWmClose, 0, 0);
  Msg msg{};
  // Kept outside the loop because both 0 and -1 end it; the check below tells a proper quit from a
  // failed fetch.
  int result = 0;
  while ((result = plat::GetMessage(&msg, plat::kNoHandle, 0, 0)) > 0) plat::DispatchMessage(&msg);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(msg.wParam, 0u);
  EXPECT_FALSE(plat::IsWindow(w));
  // The window is hidden, so no paint message gets into this list.
  EXPECT_EQ(MessagesFor(w),
            (std::vector<std::uint32_t>{plat::kWmCreate, plat::kWmClose, plat::kWmDestroy}));
}

TEST_F(MessageLoopTest, BadArgumentsAndStaleHandlesFail) {
  Msg msg{};
  EXPECT_EQ(plat::GetMessage(nullptr, plat::kNoHandle, 0, 0), -1);
  EXPECT_EQ(plat::GetMessage(&msg, plat::kNoHandle, 1, 5), -1);  // ranges are not offered
  const plat::Hwnd w = TopLevel(0);
  ASSERT_TRUE(plat::DestroyWindow(w));
  EXPECT_FALSE(plat::PostMessage(w, kFirst, 0, 0));
  EXPECT_EQ(plat::GetLastError(), plat::kErrorInvalidHandle);
  EXPECT_FALSE(plat::PostMessage(0x10FFFFFF, kFirst, 0, 0));
  // A send to a destroyed window answers 0, the same value a procedure could give, so the result
  // alone does not show a failure.
  EXPECT_EQ(plat::SendMessage(w, kFirst, 0, 0), 0);
  // Dispatching a message for a window that is gone does nothing.
  received.clear();
  // Built by hand, because posting to the destroyed window is refused and no such message could be
  // fetched.
  msg = Msg{w, kFirst, 0, 0, 0};
  EXPECT_EQ(plat::DispatchMessage(&msg), 0);
  EXPECT_TRUE(received.empty());
}

TEST_F(MessageLoopTest, SendMessageRunsTheProcedureAtOnce) {
  handler = [](plat::Hwnd, std::uint32_t m, plat::WParam wp,
               plat::LParam) -> std::optional<plat::LResult> {
    if (m == kFirst) return static_cast<plat::LResult>(wp * 2);
    return std::nullopt;
  };
  const plat::Hwnd w = TopLevel(0);
  // Nothing is pumped here, so 42, twice the 21 passed in, can only come from the procedure
  // running inside the call.
  EXPECT_EQ(plat::SendMessage(w, kFirst, 21, 0), 42);
}

// A hook that fulfils a promise the first time the loop is about to wait, and posts
// kTimedOut if nothing else ended the wait within the safety time.
std::uint32_t ProbeHook(std::uint32_t now, void* context);

// Registers its own address as the hook's context, so it must stay in place and alive until the
// destructor removes the hook. Take the future from aboutToWait before starting the other thread,
// which then touches only that future.
struct WaitProbe {
  WaitProbe() { plat::AddLoopHook(&ProbeHook, this); }
  ~WaitProbe() { plat::RemoveLoopHook(&ProbeHook, this); }
  std::promise<void> aboutToWait;
  // Lets the promise be fulfilled once; a second set_value would throw.
  bool told = false;
  std::uint32_t deadline = 0;
  // The wait ended only because the safety time ran out, not by the test's event.
  bool SafetyTimeReached() const { return plat::TicksUntil(plat::GetTickCount(), deadline) == 0; }
};

// The first call arms the deadline and releases the waiting thread; later calls compare the clock
// with it. The returned tick tells the loop when the hook wants another turn: a first call at tick
// 5000 returns 15000.
std::uint32_t ProbeHook(std::uint32_t now, void* context) {
  auto* probe = static_cast<WaitProbe*>(context);
  if (!probe->told) {
    probe->told = true;
    probe->deadline = now + kSafetyMs;
    probe->aboutToWait.set_value();
  } else if (plat::TicksUntil(now, probe->deadline) == 0) {
    plat::PostMessage(plat::kNoHandle, kTimedOut, 0, 0);
    probe->deadline = now + kSafetyMs;
  }
  return probe->deadline;
}

TEST_F(MessageLoopTest, PostFromAnotherThreadWakesAWaitingFetch) {
  const plat::Hwnd w = TopLevel(0);
  WaitProbe probe;
  std::future<void> waiting = probe.aboutToWait.get_future();
  std::thread poster([&] {
    // Holds the post back until the loop is about to wait. Without this the message could be
    // queued before the fetch began, and no wake-up would be tested.
    waiting.wait();
    plat::PostMessage(w, kFirst, 5, 0);
  });
  Msg msg{};
  ASSERT_EQ(plat::GetMessage(&msg, plat::kNoHandle, 0, 0), 1);
  poster.join();
  EXPECT_FALSE(probe.SafetyTimeReached());
  EXPECT_EQ(msg.message, kFirst);
  EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(MessageLoopTest, WakeMessageLoopEndsAWaitSoNewSourcesAreSeen) {
  int pipeFds[2];
  // Non-blocking, so that the handler's draining loop ends on an empty pipe instead of hanging the
  // loop's thread.
  ASSERT_EQ(pipe2(pipeFds, O_NONBLOCK), 0);
  WaitProbe probe;
  std::future<void> waiting = probe.aboutToWait.get_future();
  // Static because the handler below is a plain function without captures; it is set again on the
  // next line so a repeated run does not see the old value.
  static int readyFd = -1;
  readyFd = -1;
  // Another thread adds a descriptor while the loop waits; it must be watched at once.
  std::thread adder([&] {
    waiting.wait();
    plat::AddLoopFd(
        pipeFds[0],
        [](int fd, void*) {
          char c;
          while (read(fd, &c, 1) > 0) {
          }
          readyFd = fd;
          // Running a handler gives GetMessage nothing to return, so this post is what ends the
          // fetch.
          plat::PostMessage(plat::kNoHandle, kFirst, 0, 0);
        },
        nullptr);
    // Written only after the descriptor was added, from the other thread while the loop is in its
    // wait.
    ASSERT_EQ(write(pipeFds[1], "x", 1), 1);
  });
  Msg msg{};
  ASSERT_EQ(plat::GetMessage(&msg, plat::kNoHandle, 0, 0), 1);
  adder.join();
  EXPECT_FALSE(probe.SafetyTimeReached());
  EXPECT_EQ(msg.message, kFirst);
  EXPECT_EQ(readyFd, pipeFds[0]);
  // Taken out of the loop before closing, so the loop never watches a closed descriptor number.
  plat::RemoveLoopFd(pipeFds[0]);
  close(pipeFds[0]);
  close(pipeFds[1]);
}

// At file level because the flood test counts here while OnPipe, a plain callback, reads it.
int fetched = 0;  // messages the test has fetched so far

// One watched pipe and its record: fds[0] is the read end given to the loop, fds[1] the end a test
// writes to. The -1 in calledAfter means the handler has not run, since 0 is a valid count.
struct PipeSource {
  int fds[2] = {-1, -1};
  int calls = 0;
  int calledAfter = -1;  // messages fetched before the handler ran
  std::uint32_t message = 0;
};

// Empties the pipe, notes how many messages had been fetched by then, and posts the source's own
// message so that the fetch shows which pipe was served.
void OnPipe(int fd, void* context) {
  auto* source = static_cast<PipeSource*>(context);
  char buffer[16];
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
  ++source->calls;
  source->calledAfter = fetched;
  plat::PostMessage(plat::kNoHandle, source->message, 0, 0);
}

class LoopFdTest : public MessageLoopTest {
 protected:
  void SetUp() override {
    MessageLoopTest::SetUp();
    for (PipeSource* s : {&a_, &b_}) ASSERT_EQ(pipe2(s->fds, O_NONBLOCK), 0);
    a_.message = kFirst;
    b_.message = kSecond;
  }
  void TearDown() override {
    for (PipeSource* s : {&a_, &b_}) {
      // Called for both pipes even if a test never added one or already removed it, so a test may
      // leave them in either state.
      plat::RemoveLoopFd(s->fds[0]);
      close(s->fds[0]);
      close(s->fds[1]);
    }
    MessageLoopTest::TearDown();
  }
  static void Ring(PipeSource& s) { ASSERT_EQ(write(s.fds[1], "x", 1), 1); }

  PipeSource a_, b_;
};

TEST_F(LoopFdTest, ReadableDescriptorsRunTheirHandlersAndRemovedOnesDoNot) {
  plat::AddLoopFd(a_.fds[0], &OnPipe, &a_);
  plat::AddLoopFd(b_.fds[0], &OnPipe, &b_);
  plat::RemoveLoopFd(a_.fds[0]);
  // Both pipes become readable, but the first is no longer watched: its byte stays unread and only
  // kSecond can arrive.
  Ring(a_);
  Ring(b_);
  Msg msg{};
  ASSERT_EQ(plat::GetMessage(&msg, plat::kNoHandle, 0, 0), 1);
  EXPECT_EQ(msg.message, kSecond);
  EXPECT_EQ(a_.calls, 0);
  EXPECT_EQ(b_.calls, 1);
}

TEST_F(LoopFdTest, AFloodOfPostedMessagesDoesNotStarveTheDescriptors) {
  const plat::Hwnd w = TopLevel(0);
  plat::AddLoopFd(a_.fds[0], &OnPipe, &a_);
  constexpr int kFlood = 200;
  for (int i = 0; i < kFlood; ++i) plat::PostMessage(w, kThird, static_cast<plat::WParam>(i), 0);
  // The byte is written once all 200 messages are queued, so the loop has both kinds of work from
  // the first fetch.
  Ring(a_);
  Msg msg{};
  fetched = 0;
  while (plat::GetMessage(&msg, plat::kNoHandle, 0, 0) > 0 && msg.message != kFirst) ++fetched;
  EXPECT_EQ(msg.message, kFirst);
  EXPECT_EQ(a_.calls, 1);
  // The handler's kFirst queues behind the flood, so where it is fetched says nothing about when
  // the handler ran. calledAfter does: -1 would mean never, 200 only after the whole flood.
  EXPECT_GE(a_.calledAfter, 0);
  EXPECT_LT(a_.calledAfter, kFlood);  // the descriptor got its turn inside the flood
}

TEST(TicksUntilTest, CountsForwardOnTheWrappingTickCount) {
  struct Case {
    std::uint32_t now, deadline, expected;
  };
  // Across the wrap, 0xFFFFFFF0 needs 16 ticks to reach zero and 5 more to the deadline, which
  // makes 21. The reverse pair is 21 ticks in the past and gives 0. kInfinite passes through
  // unchanged instead of being counted.
  const Case cases[] = {
      {1000, 1050, 50},
      {1000, 1000, 0},                 // due now
      {1000, 990, 0},                  // already passed
      {0xFFFFFFF0u, 0x00000005u, 21},  // across the wrap
      {0x00000005u, 0xFFFFFFF0u, 0},   // just before now, across the wrap
      {1000, plat::kInfinite, plat::kInfinite},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::TicksUntil(c.now, c.deadline), c.expected) << c.now << " -> " << c.deadline;
  }
}

}  // namespace
}  // namespace window_test
