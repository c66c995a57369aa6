#include "platform/gesture/engine/touch_frame_wire.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TouchFrameRange, CoordinatesTakeTheRangeOfAGesturePosition) {
  constexpr std::int32_t kMax = 2147483647, kMin = -2147483647 - 1;
  struct Case {
    std::int32_t x, y;
    const char* error;  // null: in range
  };
  const Case cases[] = {
      {32767, -32768, nullptr},
      {-32768, 32767, nullptr},
      {32768, 0, "touch frame contact 2: x=32768 is outside -32768..32767"},
      {0, -32769, "touch frame contact 2: y=-32769 is outside -32768..32767"},
      {kMax, 0, "touch frame contact 2: x=2147483647 is outside -32768..32767"},
      {0, kMin, "touch frame contact 2: y=-2147483648 is outside -32768..32767"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    // The first contact is in range, so a failure can only come from the second.
    const plat::FrameContact contacts[2] = {{1, 10, 10, plat::kFrameFlagDown, 0},
                                            {2, c.x, c.y, plat::kFrameFlagDown, 0}};
    // Through the wire, as the port hands it over.
    const std::vector<std::uint8_t> wire = plat::EncodeTouchFrame(contacts, 2);
    plat::FrameContact decoded[plat::kMaxFrameContacts];
    std::uint32_t count = 0;
    // Decoding must succeed even for the extremes: the wire carries all 32 bits, and the range is
    // judged afterwards.
    ASSERT_TRUE(plat::DecodeTouchFrame(wire.data(), wire.size(), decoded, &count));
    std::string error;
    EXPECT_EQ(plat::FrameInRange(decoded, count, &error), c.error == nullptr);
    // An accepted frame leaves the text empty.
    EXPECT_EQ(error, c.error ? c.error : "");
  }
}

}  // namespace

namespace {

// The message number rides behind the contacts: a frame without it (from orvalis-ctl, or
// a sender of before) is read as before, with the number 0.
TEST(TouchFrameWire, TheMessageNumberIsOptionalBehindTheContacts) {
  const plat::FrameContact contacts[2] = {{7, 10, 20, plat::kFrameFlagDown, 5},
                                          {8, -30, 40, plat::kFrameFlagMove, 6}};
  struct Case {
    std::uint32_t count;
    std::uint32_t sequence;
    std::size_t bytes;
  } cases[] = {{2, 0, 44}, {2, 0xFFFFFFFF, 48}, {2, 1, 48}, {0, 0, 4}, {0, 9, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " contacts, number " + std::to_string(c.sequence));
    const std::vector<std::uint8_t> wire = plat::EncodeTouchFrame(contacts, c.count, c.sequence);
    ASSERT_EQ(wire.size(), c.bytes);
    plat::FrameContact decoded[plat::kMaxFrameContacts];
    std::uint32_t count = 99, sequence = 99;
    ASSERT_TRUE(plat::DecodeTouchFrame(wire.data(), wire.size(), decoded, &count, &sequence));
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(sequence, c.sequence);
    for (std::uint32_t i = 0; i < count; ++i) {
      EXPECT_EQ(decoded[i].id, contacts[i].id);
      EXPECT_EQ(decoded[i].y, contacts[i].y);
      EXPECT_EQ(decoded[i].time, contacts[i].time);
    }
    // Any other length is refused: one byte short or over, two numbers.
    for (std::size_t bytes : {c.bytes - 1, c.bytes + 1, std::size_t{4 + 20 * c.count + 8}}) {
      std::vector<std::uint8_t> other = wire;
      other.resize(bytes, 0);
      EXPECT_FALSE(plat::DecodeTouchFrame(other.data(), other.size(), decoded, &count)) << bytes;
    }
  }
  // 0 means "no number" and is never written: a frame carrying a written 0 is refused, so
  // that every frame has one encoding.
  std::vector<std::uint8_t> zero = plat::EncodeTouchFrame(contacts, 2);
  zero.resize(zero.size() + 4, 0);
  plat::FrameContact decoded[plat::kMaxFrameContacts];
  std::uint32_t count = 0;
  EXPECT_FALSE(plat::DecodeTouchFrame(zero.data(), zero.size(), decoded, &count));
}

}  // namespace
