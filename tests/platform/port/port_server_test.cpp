// The message port's server: what reaches the window procedure from outside, and what
// is refused without changing anything.
#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/base/debug.h"
#include "platform/base/error.h"
#include "platform/port/port.h"
#include "platform/port/port_server_thread.h"
#include "platform/port/raw_port_client.h"
#include "platform/window/window.h"
#include "support/test_env.h"

namespace {

using port_test::Frame;
using port_test::PostBody;
using port_test::RawPortClient;
using port_test::Received;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr std::uint16_t kPing = 1, kPost = 2, kSnapshot = 3, kGetText = 4;
constexpr std::uint32_t kMarker = 0xBFFE;  // posted last; everything before it has arrived

class PortServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::DebugCaptureBegin();
    ASSERT_TRUE(server_.Start()) << server_.error();
  }
  void TearDown() override {
    server_.Stop();
    plat::DebugCaptureEnd();
  }

  plat::PortReply Post(std::uint32_t message, std::uint64_t w = 0, std::int64_t l = 0) {
    const std::vector<std::uint8_t> body = PostBody(message, w, l);
    return plat::PortCall(server_.className(), plat::PortRequest::kPost, body);
  }
  // Everything the procedure received before the marker.
  std::vector<Received> ReceivedBeforeMarker() {
    EXPECT_EQ(Post(kMarker).status, 0);
    std::vector<Received> all = server_.WaitFor(kMarker);
    EXPECT_FALSE(all.empty());
    if (!all.empty()) all.pop_back();
    return all;
  }

  testing_support::TestDirs dirs_;
  port_test::PortServerThread server_{port_test::UniqueClassName("PortServerTest")};
};

TEST_F(PortServerTest, AcceptedMessagesReachTheWindowProcedureWithTheirParameters) {
  EXPECT_EQ(Post(0x0010).status, 0);
  EXPECT_EQ(Post(0x8000, 0xFFFFFFFFFFFFFFFFull, -5).status, 0);
  EXPECT_EQ(Post(0xBFFF, 7, 0x7FFFFFFFFFFFFFFFll).status, 0);
  EXPECT_THAT(ReceivedBeforeMarker(),
              ElementsAre(Received{0x0010, 0, 0},
                          Received{0x8000, static_cast<plat::WParam>(0xFFFFFFFFFFFFFFFFull), -5},
                          Received{0xBFFF, 7, 0x7FFFFFFFFFFFFFFFll}));
}

TEST_F(PortServerTest, RefusedMessagesChangeNothingAndAreNotedOncePerNumber) {
  const std::uint32_t refused[] = {0x0002, 0x000F, 0x0012,     0x0111, 0x0119,
                                   0x7FFF, 0xC000, 0xFFFFFFFF, 0x0000};
  for (int round = 0; round < 2; ++round) {
    for (std::uint32_t message : refused) {
      const plat::PortReply reply = Post(message);
      EXPECT_EQ(reply.status, static_cast<std::int32_t>(plat::kErrorAccessDenied)) << message;
      EXPECT_THAT(reply.text, HasSubstr("not accepted from outside"));
    }
  }
  EXPECT_TRUE(ReceivedBeforeMarker().empty());
  EXPECT_TRUE(plat::IsWindow(server_.window()));
  const std::string log = plat::DebugCaptured();
  for (std::uint32_t message : refused) {
    char line[64];
    std::snprintf(line, sizeof line, "refused message 0x%04X", message);
    std::size_t count = 0;
    for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) {
      ++count;
    }
    EXPECT_EQ(count, 1u) << line << "\n" << log;
  }
}

struct MalformedCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  std::uint32_t status;
  std::uint16_t replyType;
};

std::vector<std::uint8_t> WithHeader(std::uint16_t type, std::uint16_t reserved,
                                     std::uint32_t length, std::size_t actual) {
  std::vector<std::uint8_t> out;
  port_test::Put16(&out, type);
  port_test::Put16(&out, reserved);
  port_test::Put32(&out, length);
  const std::vector<std::uint8_t> body = PostBody(0x8001);
  for (std::size_t i = 0; i < actual; ++i) out.push_back(i < body.size() ? body[i] : 0);
  return out;
}

std::vector<std::uint8_t> SnapshotBody(std::uint8_t clientOnly, const std::string& path) {
  std::vector<std::uint8_t> body(path.size() + 1);
  body[0] = clientOnly;
  std::copy(path.begin(), path.end(), body.begin() + 1);
  return body;
}

TEST_F(PortServerTest, MalformedFramesAreAnsweredWithAnErrorAndChangeNothing) {
  const std::string target = dirs_.root() + "/never.png";
  const MalformedCase cases[] = {
      {"shorter than a header", {2, 0, 0}, plat::kErrorInvalidData, 0},
      {"reserved field set", WithHeader(kPost, 1, 20, 20), plat::kErrorInvalidData, kPost},
      {"truncated payload", WithHeader(kPost, 0, 20, 10), plat::kErrorInvalidData, kPost},
      {"bytes after the payload", WithHeader(kPost, 0, 20, 24), plat::kErrorInvalidData, kPost},
      {"post of 19 bytes", WithHeader(kPost, 0, 19, 19), plat::kErrorInvalidData, kPost},
      {"unknown type", Frame(99, PostBody(0x8001)), plat::kErrorInvalidData, 99},
      {"type 0", Frame(0, PostBody(0x8001)), plat::kErrorInvalidData, 0},
      {"ping with a payload", Frame(kPing, {1}), plat::kErrorInvalidData, kPing},
      {"text id of 3 bytes", Frame(kGetText, {102, 0, 0}), plat::kErrorInvalidData, kGetText},
      {"snapshot flag 2", Frame(kSnapshot, SnapshotBody(2, target)), plat::kErrorInvalidData,
       kSnapshot},
      {"snapshot without path", Frame(kSnapshot, {0}), plat::kErrorInvalidData, kSnapshot},
      {"snapshot path with NUL", Frame(kSnapshot, SnapshotBody(0, target + '\0' + "x")),
       plat::kErrorInvalidData, kSnapshot},
      {"snapshot relative path", Frame(kSnapshot, SnapshotBody(0, "never.png")),
       plat::kErrorInvalidParameter, kSnapshot},
      {"larger than a frame", Frame(kPost, std::vector<std::uint8_t>(70000, 0)),
       plat::kErrorInvalidData, kPost},
  };
  RawPortClient raw;
  ASSERT_TRUE(raw.connected());
  for (const MalformedCase& c : cases) {
    const port_test::RawReply reply = raw.Call(c.bytes);
    ASSERT_TRUE(reply.received) << c.name;
    EXPECT_EQ(reply.status, static_cast<std::int32_t>(c.status)) << c.name << ": " << reply.text;
    EXPECT_EQ(reply.type, c.replyType) << c.name;
    EXPECT_FALSE(reply.text.empty()) << c.name;
  }
  // The same connection still works, and nothing arrived before the marker.
  EXPECT_EQ(raw.Call(Frame(kPing, {})).status, 0);
  EXPECT_TRUE(ReceivedBeforeMarker().empty());
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_FALSE(std::filesystem::exists("never.png"));
}

TEST_F(PortServerTest, PipelinedRequestsEachGetOneReplyInOrder) {
  // More than one loop turn's worth, sent before reading any reply.
  constexpr int kCount = 150;
  RawPortClient raw;
  ASSERT_TRUE(raw.connected());
  for (int i = 0; i < kCount; ++i) ASSERT_TRUE(raw.Send(Frame(kPost, PostBody(0x9000, i))));
  for (int i = 0; i < kCount; ++i) {
    const port_test::RawReply reply = raw.Receive();
    ASSERT_TRUE(reply.received) << i;
    EXPECT_EQ(reply.type, kPost);
    EXPECT_EQ(reply.status, 0);
  }
  const std::vector<Received> got = ReceivedBeforeMarker();
  ASSERT_EQ(got.size(), static_cast<std::size_t>(kCount));
  for (int i = 0; i < kCount; ++i) EXPECT_EQ(got[i], (Received{0x9000, plat::WParam(i), 0}));
}

TEST_F(PortServerTest, TextOfAChildWindow) {
  std::vector<std::uint8_t> id;
  port_test::Put32(&id, port_test::kReadoutId);
  plat::PortReply reply = plat::PortCall(server_.className(), plat::PortRequest::kGetText, id);
  EXPECT_EQ(reply.status, 0) << reply.text;
  EXPECT_EQ(reply.text, "hello\nworld");

  id.clear();
  port_test::Put32(&id, 999);
  reply = plat::PortCall(server_.className(), plat::PortRequest::kGetText, id);
  EXPECT_EQ(reply.status, static_cast<std::int32_t>(plat::kErrorFileNotFound));
  EXPECT_THAT(reply.text, HasSubstr("999"));
}

std::pair<std::uint32_t, std::uint32_t> PngSize(const std::string& path) {
  const std::string bytes = testing_support::ReadFile(path);
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
  auto be32 = [&](std::size_t at) {
    return (std::uint32_t(std::uint8_t(bytes[at])) << 24) |
           (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint8_t(bytes[at + 3]);
  };
  return {be32(16), be32(20)};
}

TEST_F(PortServerTest, SnapshotsOfTheScreenAndOfTheClientArea) {
  const std::string screen = dirs_.root() + "/screen.png";
  const std::string client = dirs_.root() + "/client.png";
  std::vector<std::uint8_t> body = SnapshotBody(0, screen);
  plat::PortReply reply = plat::PortCall(server_.className(), plat::PortRequest::kSnapshot, body);
  ASSERT_EQ(reply.status, 0) << reply.text;
  body = SnapshotBody(1, client);
  reply = plat::PortCall(server_.className(), plat::PortRequest::kSnapshot, body);
  ASSERT_EQ(reply.status, 0) << reply.text;

  plat::Rect rect = {};
  ASSERT_TRUE(plat::GetClientRect(server_.window(), &rect));
  EXPECT_EQ(PngSize(screen), (std::pair<std::uint32_t, std::uint32_t>(800, 480)));
  EXPECT_EQ(PngSize(client), (std::pair<std::uint32_t, std::uint32_t>(rect.right, rect.bottom)));

  // A path the program cannot write is a failure with the reason, not a success.
  body = SnapshotBody(0, dirs_.root() + "/missing-dir/x.png");
  reply = plat::PortCall(server_.className(), plat::PortRequest::kSnapshot, body);
  EXPECT_NE(reply.status, 0);
  EXPECT_FALSE(reply.text.empty());
}

plat::Hwnd g_handlerWindow = plat::kNoHandle;
std::vector<std::uint8_t> g_handlerPayload;
plat::PortReply GestureHandler(plat::Hwnd window, const std::uint8_t* payload, std::size_t size) {
  g_handlerWindow = window;
  g_handlerPayload.assign(payload, payload + size);
  return plat::PortReply{3, "handled"};
}

TEST_F(PortServerTest, GestureRequestsGoToTheInstalledHandlerElseAreNotSupported) {
  const std::vector<std::uint8_t> record(48, 0xAB);
  plat::PortReply reply = plat::PortCall(server_.className(), plat::PortRequest::kGesture, record);
  EXPECT_NE(reply.status, 0);
  EXPECT_THAT(reply.text, HasSubstr("not supported"));
  reply = plat::PortCall(server_.className(), plat::PortRequest::kTouchFrame, {0, 0, 0, 0});
  EXPECT_THAT(reply.text, HasSubstr("not supported"));

  plat::SetPortHandler(plat::PortRequest::kGesture, &GestureHandler);
  reply = plat::PortCall(server_.className(), plat::PortRequest::kGesture, record);
  plat::SetPortHandler(plat::PortRequest::kGesture, nullptr);
  EXPECT_EQ(reply.status, 3);
  EXPECT_EQ(reply.text, "handled");
  EXPECT_EQ(g_handlerWindow, server_.window());
  EXPECT_EQ(g_handlerPayload, record);
}

TEST_F(PortServerTest, APeerOfAnotherUserIsRefusedAndChangesNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  constexpr uid_t kNobody = 65534;
  const std::string path = port_test::OwnSocketPath();
  const std::vector<std::uint8_t> post = Frame(kPost, PostBody(0x8001));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The kernel records the effective uid at connect; the file system uid stays ours so
    // the private directory can still be entered.
    if (seteuid(kNobody) != 0) _exit(10);
    setfsuid(0);
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(11);
    send(fd, post.data(), post.size(), MSG_NOSIGNAL);
    std::uint8_t reply[256];
    const ssize_t n = recv(fd, reply, sizeof reply, 0);
    if (n < 12) _exit(12);
    std::int32_t status;
    std::memcpy(&status, reply + 8, 4);
    if (status != static_cast<std::int32_t>(plat::kErrorAccessDenied)) _exit(13);
    // Then the server has closed the connection.
    _exit(recv(fd, reply, sizeof reply, 0) == 0 ? 0 : 14);
  }
  int wstatus = 0;
  ASSERT_EQ(waitpid(child, &wstatus, 0), child);
  ASSERT_TRUE(WIFEXITED(wstatus));
  EXPECT_EQ(WEXITSTATUS(wstatus), 0);
  EXPECT_TRUE(ReceivedBeforeMarker().empty());
  EXPECT_THAT(plat::DebugCaptured(), HasSubstr("refused a peer of uid 65534"));
}

// Start and stop without the fixture's server.
class PortLifetimeTest : public ::testing::Test {
 protected:
  std::string Dir() {
    std::string dir, error;
    EXPECT_TRUE(plat::NamespaceDir(&dir, &error)) << error;
    return dir;
  }
  testing_support::TestDirs dirs_;
};

// A socket file nobody listens on, as a killed server leaves it.
void MakeStaleSocket(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);
}

TEST_F(PortLifetimeTest, StartSweepsStaleSocketsAndKeepsLiveOnes) {
  const std::string ports = Dir() + "/ports";
  std::filesystem::create_directories(ports);
  MakeStaleSocket(ports + "/999999.sock");
  // A live listener of another process (here: ours, under another name) stays.
  const int live = socket(AF_UNIX, SOCK_SEQPACKET, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  const std::string livePath = ports + "/1.sock";
  std::strncpy(address.sun_path, livePath.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(live, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(live, 4), 0);

  port_test::PortServerThread server(port_test::UniqueClassName("PortSweep"));
  ASSERT_TRUE(server.Start()) << server.error();
  EXPECT_FALSE(std::filesystem::exists(ports + "/999999.sock"));
  EXPECT_TRUE(std::filesystem::exists(livePath));
  EXPECT_TRUE(std::filesystem::exists(port_test::OwnSocketPath()));
  EXPECT_TRUE(plat::PortClassRunning(server.className()));
  server.Stop();
  close(live);

  // Stopped: the class is free and our socket is gone.
  EXPECT_FALSE(plat::PortClassRunning(server.className()));
  EXPECT_FALSE(std::filesystem::exists(port_test::OwnSocketPath()));
  const plat::PortReply reply = plat::PortCall(server.className(), plat::PortRequest::kPing, {});
  EXPECT_EQ(reply.status, static_cast<std::int32_t>(plat::kErrorFileNotFound));
}

TEST_F(PortLifetimeTest, AClassServedByAnotherProcessIsNotTaken) {
  const std::string name = port_test::UniqueClassName("PortTaken");
  const std::string classes = Dir() + "/classes";
  std::filesystem::create_directories(classes);
  const std::string lockPath = classes + "/" + name + ".lock";
  const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &lock), 0);
  ASSERT_EQ(pwrite(fd, "4242\n", 5, 0), 5);

  const std::u16string wide(name.begin(), name.end());
  std::string error;
  EXPECT_FALSE(plat::StartMessagePort(wide.c_str(), 1, &error));
  EXPECT_THAT(error, HasSubstr(name));
  EXPECT_THAT(error, HasSubstr("4242"));
  EXPECT_FALSE(std::filesystem::exists(port_test::OwnSocketPath()));
  EXPECT_EQ(testing_support::ReadFile(lockPath), "4242\n");
  close(fd);
}

TEST_F(PortLifetimeTest, ClassNamesThatAreNotPlainFileNamesAreRefused) {
  for (const char16_t* name : {u"", u"..", u"a/b", u"."}) {
    std::string error;
    EXPECT_FALSE(plat::StartMessagePort(name, 1, &error));
    EXPECT_THAT(error, HasSubstr("invalid class name"));
  }
}

}  // namespace
