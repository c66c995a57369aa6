// The display's refresh clock and refresh-paced wake-ups: a program that repaints for
// every input asks to be woken once per refresh instead, so that a fast input device costs
// no more painting than the display can show.
#pragma once
#include <cstdint>

#include "platform/base/types.h"

namespace plat {

// Microseconds on the monotonic clock that refreshes are counted on. Tests may replace it.
std::uint64_t DisplayClockUs();
using MicrosecondSource = std::uint64_t (*)();
void SetDisplayClockSource(MicrosecondSource source);  // null: the monotonic clock again

// The refresh period of the open display: the SDL display mode's rate, 60 Hz for the
// headless backend and wherever the backend cannot tell.
std::uint32_t DisplayRefreshPeriodUs();
// The number of the refresh that is shown at `timeUs`: timeUs / period.
std::uint64_t RefreshIndexAt(std::uint64_t timeUs);

// Posts `message` (both parameters 0) to `window` on the GUI thread's loop once refresh
// `index` has begun, at once when it already has. One such wake-up waits at a time: a
// new request replaces the waiting one. GUI thread only.
void PostAtRefresh(Hwnd window, std::uint32_t message, std::uint64_t index);
// Drops a waiting wake-up.
void CancelRefreshPost();

}  // namespace plat
