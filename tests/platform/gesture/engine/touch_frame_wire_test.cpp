/*
 * Sends pairs of contacts through the touch frame encoder and decoder, then checks that the range
 * test accepts coordinates from -32768 to 32767 and names the contact and axis of one outside.
 */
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
