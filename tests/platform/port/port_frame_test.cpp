// Frame decoding of the message port, without sockets.
#include "platform/port/port_frame.h"

#include <gtest/gtest.h>

#include "platform/port/raw_port_client.h"

namespace {

using plat::port::DecodeFrame;
using plat::port::FrameStatus;
using port_test::Frame;

TEST(PortFrameTest, HeaderChecks) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    FrameStatus expected;
  };
  // The header is 8 bytes long, so a frame without payload is already complete, while seven bytes
  // are too short. Byte 3 lies outside the type, which stays valid here, so only the reserved
  // check can refuse this frame.
  std::vector<std::uint8_t> reserved = Frame(1, {});
  reserved[3] = 0x80;
  // Byte 7 is the top byte of the little-endian length: 3 becomes 0xFF000003. Adding the 8 header
  // bytes in 32 bits stays just below the wrap, but the frame still holds only 3 payload bytes.
  std::vector<std::uint8_t> hugeLength = Frame(2, {1, 2, 3});
  hugeLength[7] = 0xFF;  // a length near 2^32 must not wrap into "fits"
  const Case cases[] = {
      {"empty", {}, FrameStatus::kShort},
      {"seven bytes", {1, 0, 0, 0, 0, 0, 0}, FrameStatus::kShort},
      {"ping", Frame(1, {}), FrameStatus::kOk},
      {"touch frame", Frame(6, {0, 0, 0, 0}), FrameStatus::kOk},
      {"reserved", reserved, FrameStatus::kReserved},
      {"huge length", hugeLength, FrameStatus::kTruncated},
      {"type 0", Frame(0, {}), FrameStatus::kUnknownType},
      {"type past the last", Frame(plat::kLastPortRequest + 1, {}), FrameStatus::kUnknownType},
  };
  for (const Case& c : cases) {
    plat::port::Frame frame;
    EXPECT_EQ(DecodeFrame(c.bytes.data(), c.bytes.size(), &frame), c.expected) << c.name;
  }
  plat::port::Frame frame;
  // The -1 checks that lParam keeps its sign on the way through the frame.
  const std::vector<std::uint8_t> post = Frame(2, port_test::PostBody(0x8000, 1, -1));
  ASSERT_EQ(DecodeFrame(post.data(), post.size(), &frame), FrameStatus::kOk);
  plat::port::PostPayload payload;
  ASSERT_TRUE(plat::port::DecodePost(frame.payload, frame.size, &payload));
  EXPECT_EQ(payload.message, 0x8000u);
  EXPECT_EQ(payload.wParam, 1u);
  EXPECT_EQ(payload.lParam, -1);
}

TEST(PortFrameTest, RepliesRoundTripAndLongTextIsCutOnACharacterBoundary) {
  std::uint8_t out[64];
  // 'é' is two bytes; the room after the header and status is 52 bytes.
  std::string text(51, 'a');
  text += "\xC3\xA9";
  // 64 bytes less 8 of header and 4 of status leave 52. The text has 53, and a plain cut at 52
  // would keep 0xC3 without its second byte, so the whole character goes and 51 remain.
  const std::size_t size = plat::port::EncodeReply(out, sizeof out, 4, 0, text);
  plat::PortReply reply;
  ASSERT_TRUE(plat::port::DecodeReply(out, size, 4, &reply));
  EXPECT_EQ(reply.text, std::string(51, 'a'));

  const std::size_t refused = plat::port::EncodeReply(out, sizeof out, 0, 5, "refused");
  ASSERT_TRUE(plat::port::DecodeReply(out, refused, 2, &reply));  // type 0 answers anything
  EXPECT_EQ(reply.status, 5);
  EXPECT_EQ(reply.text, "refused");
  EXPECT_FALSE(plat::port::DecodeReply(out, size, 2, &reply));  // a reply to something else
  EXPECT_FALSE(plat::port::DecodeReply(out, 10, 0, &reply));    // truncated
}

}  // namespace
