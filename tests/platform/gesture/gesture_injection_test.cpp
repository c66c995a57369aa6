// Injected gestures through the message port, served on this thread with the fixture's
// window: the reply waits until the window is done with the gesture (its handle
// released), and a gesture that cannot be delivered is answered at once.
#include <gtest/gtest.h>

#include "platform/base/error.h"
#include "platform/gesture/gesture.h"
#include "platform/gesture/gesture_wire.h"
#include "platform/port/port.h"
#include "platform/port/raw_port_client.h"
#include "tests/platform/gesture/gesture_window_fixture.h"

namespace gesture_test {
namespace {

constexpr std::uint16_t kGestureType = static_cast<std::uint16_t>(plat::PortRequest::kGesture);
constexpr std::uint16_t kPingType = static_cast<std::uint16_t>(plat::PortRequest::kPing);

std::vector<std::uint8_t> GestureFrame(const plat::GestureRecord& record) {
  std::vector<std::uint8_t> body(plat::kGestureRecordBytes);
  plat::EncodeGestureRecord(record, body.data());
  return port_test::Frame(kGestureType, body);
}

class PortInjectionTest : public GestureWindowTest {
 protected:
  void SetUp() override {
    GestureWindowTest::SetUp();
    std::string error;
    ASSERT_TRUE(plat::StartMessagePort(u"GestureInjectionTest", window_, &error)) << error;
    plat::InstallGestureInjection();
  }
  void TearDown() override {
    plat::SetPortHandler(plat::PortRequest::kGesture, nullptr);
    plat::StopMessagePort();
    GestureWindowTest::TearDown();
  }

  // Runs the loop until the window has received `count` gestures (or a safety bound).
  void PumpUntilReceived(std::size_t count) {
    for (int i = 0; i < 1000 && received.size() < count; ++i) Pump();
  }
  // Runs the loop until `client` has a reply (or a safety bound).
  port_test::RawReply PumpUntilReply(port_test::RawPortClient& client) {
    for (int i = 0; i < 1000; ++i) {
      port_test::RawReply reply = client.Receive(0);
      if (reply.received) return reply;
      Pump();
    }
    return {};
  }
};

TEST_F(PortInjectionTest, TheReplyWaitsUntilTheWindowReleasesTheGesture) {
  passToDefault = false;  // the window keeps the handle
  port_test::RawPortClient client;
  ASSERT_TRUE(client.connected());
  ASSERT_TRUE(client.Send(GestureFrame(Gesture(plat::kGidPan, 10, 20))));
  PumpUntilReceived(1);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].record.x, 10);
  for (int i = 0; i < 64; ++i) Pump();  // loop turns enough to have answered a post
  EXPECT_FALSE(client.Receive(0).received) << "answered while the window holds the gesture";

  ASSERT_TRUE(plat::CloseGestureInfoHandle(received[0].handle));
  port_test::RawReply reply = client.Receive(0);
  ASSERT_TRUE(reply.received) << "answered as the handle is released";
  EXPECT_EQ(reply.type, kGestureType);
  EXPECT_EQ(reply.status, 0) << reply.text;

  ASSERT_TRUE(client.Send(port_test::Frame(kPingType, {})));
  reply = PumpUntilReply(client);
  EXPECT_EQ(reply.text.rfind("handled=1 ", 0), 0u) << reply.text;
}

TEST_F(PortInjectionTest, AGestureThatCannotBeDeliveredIsAnsweredAtOnce) {
  ASSERT_TRUE(plat::DisableGestures(window_, 1ull << plat::kGidHold, plat::kGestureScopeWindow));
  port_test::RawPortClient client;
  ASSERT_TRUE(client.connected());
  ASSERT_TRUE(client.Send(GestureFrame(Gesture(plat::kGidHold))));
  const port_test::RawReply reply = PumpUntilReply(client);
  ASSERT_TRUE(reply.received);
  EXPECT_EQ(reply.status, static_cast<std::int32_t>(plat::kErrorAccessDenied));
  EXPECT_NE(reply.text.find("disabled"), std::string::npos) << reply.text;
  EXPECT_TRUE(received.empty());
}

}  // namespace
}  // namespace gesture_test
