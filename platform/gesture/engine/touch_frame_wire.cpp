#include "platform/gesture/engine/touch_frame_wire.h"

#include <cstring>
#include <utility>

#include "platform/base/byte_order.h"

namespace plat {

namespace {

constexpr std::size_t kContactBytes = 20;

}  // namespace

std::vector<std::uint8_t> EncodeTouchFrame(const FrameContact* contacts, std::uint32_t count,
                                           std::uint32_t touchSequence) {
  std::vector<std::uint8_t> out;
  out.reserve(4 + count * kContactBytes + 4);
  AppendU32(&out, count);
  for (std::uint32_t i = 0; i < count; ++i) {
    AppendU32(&out, static_cast<std::uint32_t>(contacts[i].id));
    AppendU32(&out, static_cast<std::uint32_t>(contacts[i].x));
    AppendU32(&out, static_cast<std::uint32_t>(contacts[i].y));
    AppendU32(&out, contacts[i].flags);
    AppendU32(&out, contacts[i].time);
  }
  if (touchSequence != 0) AppendU32(&out, touchSequence);
  return out;
}

bool DecodeTouchFrame(const std::uint8_t* data, std::size_t size, FrameContact* contacts,
                      std::uint32_t* count, std::uint32_t* touchSequence) {
  if (!data || size < 4) return false;
  std::uint32_t n = LoadU32(data);
  if (n > kMaxFrameContacts) return false;
  const std::size_t contactsEnd = 4 + n * kContactBytes;
  if (size != contactsEnd && size != contactsEnd + 4) return false;
  const std::uint32_t sequence = size == contactsEnd ? 0 : LoadU32(data + contactsEnd);
  // 0 is "no number", which the encoder writes by leaving the field out: a written 0
  // would give the same frame two encodings.
  if (size != contactsEnd && sequence == 0) return false;
  if (touchSequence) *touchSequence = sequence;
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint8_t* p = data + 4 + i * kContactBytes;
    contacts[i].id = static_cast<std::int32_t>(LoadU32(p));
    contacts[i].x = static_cast<std::int32_t>(LoadU32(p + 4));
    contacts[i].y = static_cast<std::int32_t>(LoadU32(p + 8));
    contacts[i].flags = LoadU32(p + 12);
    contacts[i].time = LoadU32(p + 16);
  }
  *count = n;
  return true;
}

bool FrameInRange(const FrameContact* contacts, std::uint32_t count, std::string* error) {
  for (std::uint32_t i = 0; i < count; ++i) {
    const FrameContact& c = contacts[i];
    for (const auto& [name, value] : {std::pair{"x", c.x}, std::pair{"y", c.y}}) {
      if (value >= kFrameCoordinateMin && value <= kFrameCoordinateMax) continue;
      // Contacts are numbered from 1 in the message, so index 0 reads as contact 1.
      if (error)
        *error = "touch frame contact " + std::to_string(i + 1) + ": " + name + "=" +
                 std::to_string(value) + " is outside " + std::to_string(kFrameCoordinateMin) +
                 ".." + std::to_string(kFrameCoordinateMax);
      return false;
    }
  }
  return true;
}

// Flags 0x6 (down and up) give kUp; flags with none of the tested bits, even 0, give kMove.
ContactPhase PhaseFromFlags(std::uint32_t flags) {
  if (flags & kFrameFlagCancel) return ContactPhase::kCancel;
  if (flags & kFrameFlagUp) return ContactPhase::kUp;
  if (flags & kFrameFlagDown) return ContactPhase::kDown;
  return ContactPhase::kMove;
}

}  // namespace plat
