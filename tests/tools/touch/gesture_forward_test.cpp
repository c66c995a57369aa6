// Frames for the view's gesture engine: a refusal because the view ended the engine's
// session lets the run go on (said once), any other refusal fails it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/base/error.h"
#include "platform/port/port.h"
#include "platform/port/port_server_thread.h"
#include "support/test_env.h"
#include "tools/touch/gesture_forward.h"

namespace {

// The status the handler below replies with. It sits at file scope because the handler is a plain
// function without a context argument; the test sets it before each frame.
std::int32_t g_status = 0;

// Ignores the frame it is given. A refusal carries a text, which the test then looks for in the
// caller's error.
plat::PortReply Refusing(plat::Hwnd, const std::uint8_t*, std::size_t) {
  return plat::PortReply{g_status, g_status == 0 ? "" : "refused here"};
}

TEST(GestureForward, ASessionEndedByTheViewIsNoFailureOtherRefusalsAre) {
  testing_support::TestDirs dirs;
  port_test::PortServerThread server(port_test::UniqueClassName("Forward"));
  ASSERT_TRUE(server.Start()) << server.error();
  plat::SetPortHandler(plat::PortRequest::kTouchFrame, &Refusing);
  const TouchPoint point{};
  struct Case {
    std::uint32_t status;
    bool ok;
    bool ended;
  };
  // Status 0 is a plain success; an aborted operation still returns true but fills `ended`; an
  // invalid parameter returns false.
  const Case cases[] = {
      {0, true, false},
      {plat::kErrorOperationAborted, true, true},
      {plat::kErrorInvalidParameter, false, false},
  };
  plat::PortConnection connection;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    g_status = static_cast<std::int32_t>(c.status);
    std::string error, ended;
    EXPECT_EQ(
        touchtool::ForwardTouchFrame(&connection, server.className(), &point, 1, 0, &error, &ended),
        c.ok);
    EXPECT_EQ(!ended.empty(), c.ended) << ended;
    if (!c.ok) {
      EXPECT_THAT(error, ::testing::HasSubstr("refused here"));
    }
  }
  // Takes the handler out again, so that it does not stay registered after this test.
  plat::SetPortHandler(plat::PortRequest::kTouchFrame, nullptr);
}

}  // namespace
