// A frame of contacts as it travels to the gesture engine through the message port
// (orvalis-ctl touch, orvalis-touch --gestures): u32 count, then per contact i32 id,
// i32 x, i32 y (screen pixels), u32 flags (0x2 down, 0x1 move, 0x4 up, 0x1000 cancel),
// u32 time; then, from senders that also wrote the frame to "TouchInput", u32 the number
// of that message; little-endian. A frame without the number is as valid as before.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gesture/engine/gesture_recognizer.h"

namespace plat {

constexpr std::uint32_t kFrameFlagMove = 0x1;
constexpr std::uint32_t kFrameFlagDown = 0x2;
constexpr std::uint32_t kFrameFlagUp = 0x4;
constexpr std::uint32_t kFrameFlagCancel = 0x1000;
constexpr std::uint32_t kMaxFrameContacts = 32;
// Coordinates a frame may carry: the range of a gesture record's position.
constexpr std::int32_t kFrameCoordinateMin = -32768;
constexpr std::int32_t kFrameCoordinateMax = 32767;

struct FrameContact {
  std::int32_t id;
  std::int32_t x;
  std::int32_t y;
  std::uint32_t flags;
  std::uint32_t time;
};

// `touchSequence` 0: the frame is sent without a message number.
std::vector<std::uint8_t> EncodeTouchFrame(const FrameContact* contacts, std::uint32_t count,
                                           std::uint32_t touchSequence = 0);
// False for a payload whose size does not match its count (with or without the message
// number), a message number written as 0, or more than 32 contacts. *touchSequence (when given) is 0 without a number.
bool DecodeTouchFrame(const std::uint8_t* data, std::size_t size, FrameContact* contacts,
                      std::uint32_t* count, std::uint32_t* touchSequence = nullptr);
// False, with one line naming the contact and the value in *error, when a coordinate is
// outside kFrameCoordinateMin..kFrameCoordinateMax.
bool FrameInRange(const FrameContact* contacts, std::uint32_t count, std::string* error);
// The phase a contact's flags give (up or cancel before down before move).
ContactPhase PhaseFromFlags(std::uint32_t flags);

}  // namespace plat
