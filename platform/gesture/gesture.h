// Gestures: the gesture information records behind handles, the per-window enabled
// kinds, and delivery of gesture messages (0x0119, the handle as second parameter).
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/base/types.h"

namespace plat {

// Gesture identifiers.
constexpr std::uint32_t kGidBegin = 1;
constexpr std::uint32_t kGidEnd = 2;
constexpr std::uint32_t kGidPan = 4;
constexpr std::uint32_t kGidRotate = 5;
constexpr std::uint32_t kGidScroll = 8;
constexpr std::uint32_t kGidHold = 9;
constexpr std::uint32_t kGidSelect = 10;
constexpr std::uint32_t kGidDoubleSelect = 11;
constexpr std::uint32_t kGidDirectManipulation = 12;

// Record flags (not the BEGIN and END identifiers).
constexpr std::uint32_t kGfBegin = 0x1;
constexpr std::uint32_t kGfInertia = 0x2;
constexpr std::uint32_t kGfEnd = 0x4;

// The 48-byte gesture information record, little-endian.
struct GestureRecord {
  std::uint32_t size;  // set to 48 before the fetch
  std::uint32_t flags;
  std::uint32_t id;      // gesture identifier
  std::uint32_t target;  // target window
  std::int16_t x;        // location, screen pixels
  std::int16_t y;
  std::uint32_t instanceId;
  std::uint32_t sequenceId;
  std::uint32_t reserved0;  // aligns the arguments
  std::uint64_t arguments;  // at byte 32
  std::uint32_t extraArgs;  // at byte 40
  // The number of the last "TouchInput" message the gesture was made from (the queue's
  // count of messages), 0 for a gesture made of no queued frame.
  std::uint32_t touchSequence;
};
static_assert(sizeof(GestureRecord) == 48);
static_assert(offsetof(GestureRecord, arguments) == 32);
static_assert(offsetof(GestureRecord, extraArgs) == 40);

// Fills `record` (whose size field must be 48) for a gesture handle. Non-zero on
// success; 0 for an unknown or released handle, a wrong size, or FaultOp::kGestureFetch.
int GetGestureInfo(std::uint32_t gestureHandle, GestureRecord* record);
// Releases a handle (default processing of 0x0119 does it). False when unknown.
bool CloseGestureInfoHandle(std::uint32_t gestureHandle);

// Enables or disables the kinds of `mask` (bit n = identifier n) for `window`. Scope 0:
// the window only. Every window starts with every kind enabled except direct
// manipulation (bit 12). False on a bad window or FaultOp::kGestureEnable/Disable.
constexpr std::uint32_t kGestureScopeWindow = 0;  // the only scope: the given window
constexpr std::uint64_t kDefaultGestureMask = ~std::uint64_t{0} & ~(std::uint64_t{1} << 12);
bool EnableGestures(Hwnd window, std::uint64_t mask, std::uint32_t scope);
bool DisableGestures(Hwnd window, std::uint64_t mask, std::uint32_t scope);
bool IsGestureEnabled(Hwnd window, std::uint32_t gestureId);
std::uint64_t EnabledGestures(Hwnd window);

// Delivery, for the gesture engine and injection: makes a handle for a copy of `record`
// (its target set to `window`) and posts 0x0119 to `window`. A kind disabled for that
// window is not delivered (false). Safe from any thread of this process.
bool DeliverGesture(Hwnd window, const GestureRecord& record);
// Serves the message port's gesture requests (orvalis-ctl gesture, play): each record
// received is delivered to the port's main window. Called once by the entry.
void InstallGestureInjection();
// Live handles (tests: a delivered gesture's handle is released by default processing).
std::uint32_t LiveGestureHandles();

}  // namespace plat
