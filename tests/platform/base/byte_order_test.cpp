// Little-endian loads, stores and appends.
#include <gtest/gtest.h>

#include <vector>

#include "platform/base/byte_order.h"

namespace {

// The values are chosen so that their bytes count upwards: 0x0302 is stored as 2, 3. The leading
// 0xEE shows that appending keeps what the vector already holds.
TEST(ByteOrder, AppendsLowByteFirstAndLoadsBack) {
  std::vector<std::uint8_t> out = {0xEE};
  plat::AppendU8(&out, 0x01);
  plat::AppendU16(&out, 0x0302);
  plat::AppendU32(&out, 0x07060504);
  plat::AppendU64(&out, 0x0F0E0D0C0B0A0908ull);
  const std::vector<std::uint8_t> expected = {0xEE, 1, 2,  3,  4,  5,  6,  7,
                                              8,    9, 10, 11, 12, 13, 14, 15};
  EXPECT_EQ(out, expected);
  EXPECT_EQ(plat::LoadU16(out.data() + 2), 0x0302u);
  EXPECT_EQ(plat::LoadU32(out.data() + 4), 0x07060504u);
  EXPECT_EQ(plat::LoadU64(out.data() + 8), 0x0F0E0D0C0B0A0908ull);
}

TEST(ByteOrder, StoresOverwriteInPlaceAndKeepHighBits) {
  // The values are packed without gaps, so the 32-bit one starts at offset 2 and the 64-bit one at
  // offset 6, neither a multiple of its size.
  std::uint8_t bytes[16] = {};
  plat::StoreU16(bytes, 0xFFFE);
  plat::StoreU32(bytes + 2, 0x80000001u);
  plat::StoreU64(bytes + 6, 0x8000000000000001ull);
  EXPECT_EQ(plat::LoadU16(bytes), 0xFFFEu);
  EXPECT_EQ(plat::LoadU32(bytes + 2), 0x80000001u);
  EXPECT_EQ(plat::LoadU64(bytes + 6), 0x8000000000000001ull);
  // 0x80000001 fills bytes 2 to 5, with its low byte 0x01 first and its high byte 0x80 last. The
  // 64-bit value ends at byte 13.
  EXPECT_EQ(bytes[2], 0x01);
  EXPECT_EQ(bytes[5], 0x80);
  EXPECT_EQ(bytes[13], 0x80);
  EXPECT_EQ(bytes[14], 0x00);  // nothing written past the value
}

}  // namespace
