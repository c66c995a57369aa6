#include "platform/gesture/gesture_wire.h"

#include "platform/base/byte_order.h"

namespace plat {

namespace {

// A 16-bit field, converted without relying on implementation-defined narrowing.
std::int16_t GetI16(const std::uint8_t* in) {
  const std::uint16_t u = LoadU16(in);
  // 0xFFFF becomes 65535 - 65536 = -1, and 0x8000 becomes -32768.
  return static_cast<std::int16_t>(u < 0x8000 ? static_cast<int>(u)
                                              : static_cast<int>(u) - 0x10000);
}

}  // namespace

void EncodeGestureRecord(const GestureRecord& r, std::uint8_t out[kGestureRecordBytes]) {
  StoreU32(out + 0, r.size);
  StoreU32(out + 4, r.flags);
  StoreU32(out + 8, r.id);
  StoreU32(out + 12, r.target);
  std::uint16_t x = static_cast<std::uint16_t>(r.x);
  std::uint16_t y = static_cast<std::uint16_t>(r.y);
  out[16] = static_cast<std::uint8_t>(x);
  out[17] = static_cast<std::uint8_t>(x >> 8);
  out[18] = static_cast<std::uint8_t>(y);
  out[19] = static_cast<std::uint8_t>(y >> 8);
  StoreU32(out + 20, r.instanceId);
  StoreU32(out + 24, r.sequenceId);
  StoreU32(out + 28, r.reserved0);
  StoreU64(out + 32, r.arguments);
  StoreU32(out + 40, r.extraArgs);
  StoreU32(out + 44, r.touchSequence);
}

bool DecodeGestureRecord(const std::uint8_t* in, std::size_t size, GestureRecord* r) {
  if (!in || !r || size != kGestureRecordBytes) return false;
  r->size = LoadU32(in + 0);
  r->flags = LoadU32(in + 4);
  r->id = LoadU32(in + 8);
  r->target = LoadU32(in + 12);
  r->x = GetI16(in + 16);
  r->y = GetI16(in + 18);
  r->instanceId = LoadU32(in + 20);
  r->sequenceId = LoadU32(in + 24);
  r->reserved0 = LoadU32(in + 28);
  r->arguments = LoadU64(in + 32);
  r->extraArgs = LoadU32(in + 40);
  r->touchSequence = LoadU32(in + 44);
  return true;
}

}  // namespace plat
