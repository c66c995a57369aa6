// What OrvalisView and the tools that drive it agree on: the names they find each other
// by, the message that announces a companion, and the raw contacts written to the touch
// queue. Nothing here depends on the rest of the program, so the tools include it alone.
#pragma once
#include <cstddef>
#include <cstdint>

// An ASCII name as the UTF-16 text the platform's named objects take, built at compile
// time from the narrow spelling so that both forms come from one literal.
template <std::size_t N>
struct WideName {
  char16_t text[N] = {};
  constexpr explicit WideName(const char (&name)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = static_cast<char16_t>(name[i]);
  }
};

// The main window's class: the port's address for orvalis-ctl and orvalis-touch.
inline constexpr char kWindowClassName[] = "OrvalisViewClass";
inline constexpr WideName kWindowClassNameW{kWindowClassName};
// The event a companion creates before it starts and OrvalisView sets once it has seen it.
inline constexpr char kCompanionEventName[] = "OrvalisAutoData";
inline constexpr WideName kCompanionEventNameW{kCompanionEventName};

// The registry key (under HKEY_LOCAL_MACHINE) that holds the program's settings; the
// tools read it too, with the same value names.
inline constexpr char kSettingsKeyName[] = "Software\\Kestrin\\Quillmere";
inline constexpr WideName kSettingsKeyNameW{kSettingsKeyName};

// Posted by a companion to the main window once it holds the companion event.
inline constexpr std::uint32_t kCompanionMessage = 0x8000;

// One raw contact, as a queue message carries it (little-endian, no padding).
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

inline constexpr std::uint32_t kTouchFlagMove = 0x1;
inline constexpr std::uint32_t kTouchFlagDown = 0x2;
inline constexpr std::uint32_t kTouchFlagUp = 0x4;
inline constexpr std::uint32_t kTouchMaskContact = 0x4;  // cxContact and cyContact are valid

// A queue message is one frame of 0 to 16 whole points.
inline constexpr std::uint32_t kMaxTouchPoints = 16;
inline constexpr std::uint32_t kTouchMessageMax = kMaxTouchPoints * sizeof(TouchPoint);
static_assert(kTouchMessageMax == 704);

// The message queue raw touch frames travel in, one frame per message. Its reader
// (OrvalisView) and every writer open it with the same capacity and message size, each
// with its own access.
inline constexpr char kTouchQueueName[] = "TouchInput";
inline constexpr WideName kTouchQueueNameW{kTouchQueueName};
inline constexpr std::uint32_t kTouchQueueCapacity = 20;  // messages waiting at most
inline constexpr std::uint32_t kTouchQueueReadAccess = 1;
inline constexpr std::uint32_t kTouchQueueWriteAccess = 0;
