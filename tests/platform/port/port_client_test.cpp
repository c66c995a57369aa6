// The message port's client: finding a class, waiting for it, keeping a connection.
#include <fcntl.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "platform/base/error.h"
#include "platform/base/metrics.h"
#include "platform/kernel/kernel.h"
#include "platform/port/port.h"
#include "platform/port/port_server_thread.h"
#include "platform/port/raw_port_client.h"
#include "support/test_env.h"

namespace {

using port_test::PostBody;
using port_test::Received;
using ::testing::HasSubstr;

class PortClientTest : public ::testing::Test {
 protected:
  testing_support::TestDirs dirs_;
};

// Without a time-out argument the call reports the class as not running; with 50 ms it waits
// first, and the text gives that wait in seconds, 0.05.
TEST_F(PortClientTest, NoWindowOfTheClassIsAClearError) {
  plat::PortReply reply = plat::PortCall("NobodyClass", plat::PortRequest::kPing, {});
  EXPECT_EQ(reply.status, static_cast<std::int32_t>(plat::kErrorFileNotFound));
  EXPECT_EQ(reply.text, "no window of class \"NobodyClass\" is running");
  EXPECT_FALSE(plat::PortClassRunning("NobodyClass"));

  // A lock file left behind with a pid but no holder is a class that is gone.
  std::string dir, error;
  ASSERT_TRUE(plat::NamespaceDir(&dir, &error));
  // The pid is this test's own, so it names a live process. Only the missing lock holder tells
  // that the class is gone, and a check of the pid alone would take it for running.
  testing_support::WriteFile(dir + "/classes/GoneClass.lock", std::to_string(getpid()) + "\n");
  reply = plat::PortCall("GoneClass", plat::PortRequest::kPing, {}, 50);
  EXPECT_EQ(reply.status, static_cast<std::int32_t>(plat::kErrorFileNotFound));
  EXPECT_EQ(reply.text, "no window of class \"GoneClass\" appeared within 0.05 s");
  EXPECT_FALSE(plat::PortClassRunning("GoneClass"));

  // A class name becomes part of a file name under classes/, so one with path parts is refused as
  // a bad parameter and not looked up.
  reply = plat::PortCall("../etc", plat::PortRequest::kPing, {});
  EXPECT_EQ(reply.status, static_cast<std::int32_t>(plat::kErrorInvalidParameter));
}

TEST_F(PortClientTest, AWaitingCallSucceedsOnceTheClassAppears) {
  port_test::PortServerThread server(port_test::UniqueClassName("PortWait"));
  plat::PortReply reply;
  // A value the test does not accept, so a reply that was never filled in cannot pass for success.
  reply.status = -1;
  // The client may call before the server has started; it then has up to 10 s for the class to
  // appear.
  std::thread client(
      [&] { reply = plat::PortCall(server.className(), plat::PortRequest::kPing, {}, 10000); });
  ASSERT_TRUE(server.Start()) << server.error();
  // The join also orders the threads: reply is written by the client thread and may be read only
  // after it.
  client.join();
  EXPECT_EQ(reply.status, 0) << reply.text;
}

TEST_F(PortClientTest, OneConnectionCarriesManyRequestsUntilTheProgramGoes) {
  port_test::PortServerThread server(port_test::UniqueClassName("PortConnection"));
  ASSERT_TRUE(server.Start()) << server.error();
  plat::PortConnection connection;
  ASSERT_EQ(connection.Open(server.className()).status, 0);
  constexpr int kCount = 500;
  for (int i = 0; i < kCount; ++i) {
    // The index goes out as wParam and its negative as lParam, so request 7 must arrive as
    // {0x8100, 7, -7} and a lost, repeated or swapped message shows.
    const std::vector<std::uint8_t> body = PostBody(0x8100, i, -i);
    const plat::PortReply reply =
        connection.Call(plat::PortRequest::kPost, body.data(), body.size());
    ASSERT_EQ(reply.status, 0) << i << ": " << reply.text;
  }
  EXPECT_TRUE(connection.IsOpen());
  // A different message number marks the end. It is sent last on the same connection, so once it
  // has arrived the 500 before it have too, 501 in all.
  const std::vector<std::uint8_t> last = PostBody(0x8101);
  ASSERT_EQ(connection.Call(plat::PortRequest::kPost, last.data(), last.size()).status, 0);
  const std::vector<Received> got = server.WaitFor(0x8101);
  ASSERT_EQ(got.size(), static_cast<std::size_t>(kCount + 1));
  for (int i = 0; i < kCount; ++i) EXPECT_EQ(got[i], (Received{0x8100, plat::WParam(i), -i}));

  server.Stop();
  // The first call after the server stops finds the other end gone, reports that and closes the
  // connection. The next call then fails with an invalid handle, as there is nothing left to send
  // on.
  const plat::PortReply reply = connection.Call(plat::PortRequest::kPing, nullptr, 0);
  EXPECT_NE(reply.status, 0);
  EXPECT_THAT(reply.text, HasSubstr("went away"));
  EXPECT_FALSE(connection.IsOpen());
  EXPECT_EQ(connection.Call(plat::PortRequest::kPing, nullptr, 0).status,
            static_cast<std::int32_t>(plat::kErrorInvalidHandle));
}

}  // namespace

namespace {

TEST_F(PortClientTest, TheScreenSizeOfTheRunningProgram) {
  port_test::PortServerThread server(port_test::UniqueClassName("PortScreen"));
  ASSERT_TRUE(server.Start()) << server.error();
  // Set after the server has started, so the answer must be the size at the time of the request
  // and not one kept from the start.
  plat::SetScreenSize(1280, 800);
  std::int32_t width = 0, height = 0;
  std::string error;
  EXPECT_TRUE(plat::PortScreenSize(server.className(), &width, &height, &error)) << error;
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 800);
  // The size is state of the whole process and would otherwise stay at 1280x800 for the tests that
  // follow.
  plat::SetScreenSize(800, 480);
  // A request with a payload is malformed and answered so.
  port_test::RawPortClient raw;
  // The raw client builds the frame itself, so it can attach the one stray byte, which
  // PortScreenSize has no parameter for.
  const port_test::RawReply reply =
      raw.Call(port_test::Frame(static_cast<std::uint16_t>(plat::PortRequest::kScreenSize), {1}));
  EXPECT_EQ(reply.status, static_cast<std::int32_t>(plat::kErrorInvalidData));
  server.Stop();
  // With the program gone the call returns false and explains itself through error; the sizes are
  // not looked at again.
  EXPECT_FALSE(plat::PortScreenSize(server.className(), &width, &height, &error));
  EXPECT_THAT(error, HasSubstr("is running"));
}

}  // namespace
