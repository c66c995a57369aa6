// The display's pointer contacts (mouse drag, touch fingers) for the program itself:
// every contact the window system hands the gesture engine is also shown to an observer,
// in screen pixels, followed by the end of its frame.
#pragma once
#include <cstdint>

namespace plat {

enum class PointerPhase { kDown, kMove, kUp, kCancel };

using PointerObserver = void (*)(std::int32_t id, std::int32_t x, std::int32_t y,
                                 PointerPhase phase, std::uint32_t timeMs, void* context);
using PointerFrameObserver = void (*)(void* context);
// Sets (or, with nulls, removes) the observer. Called on the GUI thread, from the loop's
// display pump.
void SetPointerObserver(PointerObserver contact, PointerFrameObserver frameEnd, void* context);

}  // namespace plat
