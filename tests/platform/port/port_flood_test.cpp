// The message port against a flood of connections, and what a client says when a
// running program's port takes none.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/base/error.h"
#include "platform/port/port.h"
#include "platform/port/port_paths.h"
#include "platform/port/port_server_thread.h"
#include "platform/port/raw_port_client.h"
#include "support/test_env.h"

namespace {

// An empty ping serves as the probe of these tests: `received` in its reply tells whether the
// server still serves that connection.
std::vector<std::uint8_t> Ping() {
  return port_test::Frame(static_cast<std::uint16_t>(plat::PortRequest::kPing), {});
}

TEST(PortFlood, LiveConnectionsAreCappedTheLongestIdleClosedFirst) {
  testing_support::TestDirs dirs;
  port_test::PortServerThread server(port_test::UniqueClassName("PortFlood"));
  ASSERT_TRUE(server.Start()) << server.error();
  // Has to equal the port's own limit. Were the port's limit higher, the newcomer below would fit
  // beside the others and clients[1] would still answer.
  constexpr int kCap = 64;
  std::vector<std::unique_ptr<port_test::RawPortClient>> clients;
  for (int i = 0; i < kCap; ++i) {
    clients.push_back(std::make_unique<port_test::RawPortClient>());
    ASSERT_TRUE(clients.back()->connected());
    // Waiting for each reply before the next client connects fixes the order of idleness:
    // clients[0] spoke first and clients[63] last.
    ASSERT_TRUE(clients.back()->Call(Ping()).received) << "client " << i;
  }
  // The first one speaks again: the second is now the one idle longest.
  ASSERT_TRUE(clients[0]->Call(Ping()).received);
  // The 65th connection, one more than the cap, so exactly one of the 64 has to go.
  port_test::RawPortClient newcomer;
  ASSERT_TRUE(newcomer.connected());
  EXPECT_TRUE(newcomer.Call(Ping()).received) << "a new client is served";
  // Probed only after the newcomer was answered, since by then room has been made. Closing by age
  // of connection instead of by idleness would have hit clients[0].
  EXPECT_FALSE(clients[1]->Call(Ping()).received) << "the longest idle was closed";
  EXPECT_TRUE(clients[0]->Call(Ping()).received);
  EXPECT_TRUE(clients[kCap - 1]->Call(Ping()).received);
}

// Gestures as injection serves them, without a window: BEGIN takes the session, END
// lets it go, each answered at once.
plat::PortReply SessionGesture(plat::Hwnd, const std::uint8_t* payload, std::size_t size) {
  // The size is tested first so that byte 8 is read only from a full record. Other ids, such as 4,
  // change nothing and get the same empty reply; with them a test sees only whether and when the
  // answer comes.
  if (size == 48 && payload[8] == 1) plat::PortBeginSession();
  // The session is ended in the name of the connection now being served, so this has to run inside
  // the handler.
  if (size == 48 && payload[8] == 2) plat::PortEndSession(plat::PortServingHolder());
  return plat::PortReply{};
}

// Builds a 48-byte record, zero but for byte 0, which repeats the length, and byte 8, the id that
// SessionGesture looks at: 1 begins a session, 2 ends it.
std::vector<std::uint8_t> Gesture(std::uint8_t id) {
  std::vector<std::uint8_t> record(48, 0);
  record[0] = 48;
  record[8] = id;
  return port_test::Frame(static_cast<std::uint16_t>(plat::PortRequest::kGesture), record);
}

// Two protected connections and 80 idle ones make 82 against a limit of 64, so at least 18 must be
// closed, and all of them have to come from the idle ones.
TEST(PortFlood, NeitherASessionsHolderNorAClientWithARequestInFlightIsClosedForRoom) {
  testing_support::TestDirs dirs;
  port_test::PortServerThread server(port_test::UniqueClassName("PortFloodSession"));
  ASSERT_TRUE(server.Start()) << server.error();
  plat::SetPortHandler(plat::PortRequest::kGesture, &SessionGesture);
  port_test::RawPortClient holder, held;
  // Call returns only with the reply, so the session is open before the other client sends. In the
  // opposite order that client's gesture would be answered at once and nothing would be in flight.
  ASSERT_TRUE(holder.Call(Gesture(1)).received);
  // Sent without waiting: the reply comes only after the END further down, which this same thread
  // has yet to send.
  ASSERT_TRUE(held.Send(Gesture(4)));  // waits for the session's end
  // 80 idle connections arrive: the first ones make room for the later ones.
  std::vector<std::unique_ptr<port_test::RawPortClient>> idle;
  for (int i = 0; i < 80; ++i) {
    idle.push_back(std::make_unique<port_test::RawPortClient>());
    ASSERT_TRUE(idle.back()->connected());
  }
  // A connect can succeed before the server accepts it, so only a reply shows that the server has
  // got as far as the 80th client.
  ASSERT_TRUE(idle.back()->Call(Ping()).received) << "the last one is served";
  EXPECT_FALSE(idle.front()->Call(Ping()).received) << "an idle one made room";
  // This does two things: its reply proves that the holder's connection survived, and the end of
  // the session releases the held gesture, whose reply is read next.
  const port_test::RawReply end = holder.Call(Gesture(2));
  ASSERT_TRUE(end.received) << "the holder kept its connection";
  EXPECT_EQ(end.status, 0);
  const port_test::RawReply pan = held.Receive();
  ASSERT_TRUE(pan.received) << "the held client kept its connection";
  EXPECT_EQ(pan.status, 0);
  // The handler is set through a free function and not on the server object, so it is taken out
  // here rather than left for the next test.
  plat::SetPortHandler(plat::PortRequest::kGesture, nullptr);
}

// One holder and 63 clients with a held gesture fill all 64 places, and none of them may be closed
// for room. The newcomer then gets an ordinary reply with a busy status instead of a dropped
// connection.
TEST(PortFlood, WhenEveryConnectionIsBusyANewcomerIsToldSoAndNothingIsClosed) {
  testing_support::TestDirs dirs;
  port_test::PortServerThread server(port_test::UniqueClassName("PortFloodBusy"));
  ASSERT_TRUE(server.Start()) << server.error();
  plat::SetPortHandler(plat::PortRequest::kGesture, &SessionGesture);
  port_test::RawPortClient holder;
  ASSERT_TRUE(holder.Call(Gesture(1)).received);
  std::vector<std::unique_ptr<port_test::RawPortClient>> held;
  // Counts from 1 because the holder already takes one of the 64 places.
  for (int i = 1; i < 64; ++i) {
    held.push_back(std::make_unique<port_test::RawPortClient>());
    ASSERT_TRUE(held.back()->Send(Gesture(4)));
  }
  port_test::RawPortClient newcomer;
  const port_test::RawReply refused = newcomer.Call(Ping());
  ASSERT_TRUE(refused.received) << "answered, not dropped";
  EXPECT_EQ(refused.status, static_cast<std::int32_t>(plat::kErrorBusy));
  EXPECT_THAT(refused.text, ::testing::HasSubstr("64 busy connections"));
  // A single END lets all 63 held gestures go on. Each client then reads its own reply, which
  // proves that turning the newcomer away cost none of them its connection.
  ASSERT_EQ(holder.Call(Gesture(2)).status, 0);
  for (auto& client : held) EXPECT_EQ(client->Receive().status, 0);
  plat::SetPortHandler(plat::PortRequest::kGesture, nullptr);
}

// A class whose owner runs (it holds the class lock) but whose listener takes no
// connection: one with a full backlog, or one that no longer listens.
TEST(PortFlood, ARunningProgramWhosePortTakesNothingIsBusyNotMissing) {
  struct Case {
    const char* what;
    bool listening;
  };
  const Case cases[] = {{"a full backlog", true}, {"no longer listening", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each case: closing a socket leaves its file behind, and as the pid is the same
    // in both rounds, a second bind in the same directory would fail.
    testing_support::TestDirs dirs;
    std::string dir, error;
    ASSERT_TRUE(plat::port::PortDirs(&dir, &error)) << error;
    const std::string className = "BusyClass";
    const int lockFd =
        open(plat::port::ClassLockPath(dir, className).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lockFd, 0);
    // Zeroed fields matter here: start and length 0 cover the whole file, and an open file
    // description lock requires l_pid to be 0.
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    // The lock belongs to the open file description, not to the process. PortCall runs in this
    // same process, and a classic per-process lock would not conflict with its own look at the
    // file.
    ASSERT_EQ(fcntl(lockFd, F_OFD_SETLK, &lock), 0);
    const std::string pid = std::to_string(getpid()) + "\n";
    ASSERT_EQ(write(lockFd, pid.data(), pid.size()), static_cast<ssize_t>(pid.size()));

    // Uses the same pid as the one written to the lock file, so that the class leads to this
    // socket.
    const std::string path = plat::port::PortSocketPath(dir, getpid());
    const int listener = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // Copies at most one byte less than the array holds; the address was zeroed, so the path stays
    // terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    std::vector<int> held;
    if (c.listening) {
      // Even a backlog of 0 lets Linux queue a connection, hence the loop that connects until one
      // is turned away.
      ASSERT_EQ(listen(listener, 0), 0);
      // Fill the backlog: nobody accepts.
      for (int i = 0; i < 16; ++i) {
        // Non-blocking, because connecting to a full Unix socket would otherwise wait for an
        // accept that never comes.
        const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        // Stored before the connect, so that the descriptor whose connect fails is closed at the
        // end too.
        held.push_back(fd);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) break;
      }
    }
    const plat::PortReply reply = plat::PortCall(className, plat::PortRequest::kPing, {}, 50);
    EXPECT_EQ(reply.status, static_cast<std::int32_t>(plat::kErrorBusy)) << reply.text;
    EXPECT_EQ(reply.text,
              "the window of class \"BusyClass\" is running but its message port "
              "takes no connections now (busy)");
    for (int fd : held) close(fd);
    close(listener);
    // Closing the only descriptor of this open file also releases the class lock.
    close(lockFd);
  }
}

}  // namespace
