#include "platform/gesture/gesture_wire.h"

namespace plat {

namespace {

void Put32(std::uint8_t* out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put64(std::uint8_t* out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t Get32(const std::uint8_t* in) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | in[i];
  return v;
}
std::uint64_t Get64(const std::uint8_t* in) {
  return static_cast<std::uint64_t>(Get32(in)) | (static_cast<std::uint64_t>(Get32(in + 4)) << 32);
}
// A 16-bit field, converted without relying on implementation-defined narrowing.
std::int16_t GetI16(const std::uint8_t* in) {
  std::uint16_t u = static_cast<std::uint16_t>(in[0] | (in[1] << 8));
  return static_cast<std::int16_t>(u < 0x8000 ? static_cast<int>(u)
                                              : static_cast<int>(u) - 0x10000);
}

}  // namespace

void EncodeGestureRecord(const GestureRecord& r, std::uint8_t out[kGestureRecordBytes]) {
  Put32(out + 0, r.size);
  Put32(out + 4, r.flags);
  Put32(out + 8, r.id);
  Put32(out + 12, r.target);
  std::uint16_t x = static_cast<std::uint16_t>(r.x);
  std::uint16_t y = static_cast<std::uint16_t>(r.y);
  out[16] = static_cast<std::uint8_t>(x);
  out[17] = static_cast<std::uint8_t>(x >> 8);
  out[18] = static_cast<std::uint8_t>(y);
  out[19] = static_cast<std::uint8_t>(y >> 8);
  Put32(out + 20, r.instanceId);
  Put32(out + 24, r.sequenceId);
  Put32(out + 28, r.reserved0);
  Put64(out + 32, r.arguments);
  Put32(out + 40, r.extraArgs);
  Put32(out + 44, r.reserved1);
}

bool DecodeGestureRecord(const std::uint8_t* in, std::size_t size, GestureRecord* r) {
  if (!in || !r || size != kGestureRecordBytes) return false;
  r->size = Get32(in + 0);
  r->flags = Get32(in + 4);
  r->id = Get32(in + 8);
  r->target = Get32(in + 12);
  r->x = GetI16(in + 16);
  r->y = GetI16(in + 18);
  r->instanceId = Get32(in + 20);
  r->sequenceId = Get32(in + 24);
  r->reserved0 = Get32(in + 28);
  r->arguments = Get64(in + 32);
  r->extraArgs = Get32(in + 40);
  r->reserved1 = Get32(in + 44);
  return true;
}

}  // namespace plat
