// Raw contacts as the touch input side sends them, and the packets they travel in.
#pragma once
#include <cstdint>

struct TouchPoint {
  std::int32_t x;  // screen position, quarter pixels
  std::int32_t y;
  std::uint32_t hSource;
  std::uint32_t dwID;
  std::uint32_t dwFlags;
  std::uint32_t dwMask;
  std::uint32_t dwTime;
  std::uint32_t cxContact;  // quarter pixels
  std::uint32_t cyContact;
  std::uint32_t dwPropertyOffset;
  std::uint32_t cbProperty;
};
static_assert(sizeof(TouchPoint) == 44);

constexpr std::uint32_t kTouchFlagMove = 0x1;
constexpr std::uint32_t kTouchFlagDown = 0x2;
constexpr std::uint32_t kTouchFlagUp = 0x4;
constexpr std::uint32_t kTouchMaskContact = 0x4;  // cxContact and cyContact are valid
constexpr std::uint32_t kMaxTouchPoints = 16;
constexpr std::uint32_t kTouchMessageMax = kMaxTouchPoints * sizeof(TouchPoint);  // 704

struct TouchPacket {
  std::uint32_t count;  // 0..16
  TouchPoint records[kMaxTouchPoints];
};
static_assert(sizeof(TouchPacket) == 708);
