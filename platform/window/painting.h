// Update regions and paint messages: a window's update region is kept as one rectangle in
// client coordinates; a paint message is made for the first shown window of the thread
// (in creation order, so parents before children) that has one. On the GUI thread with a
// display open, paints come at most once per display refresh: whatever was drawn since
// the last pass is painted in one pass at the start of the next refresh.
#pragma once
#include "platform/window/thread_queue.h"
#include "platform/window/window_tree.h"

namespace plat {

void AddUpdate(Window& window, const Rect& clientRect, bool erase);
void DropUpdate(Window& window);  // validates the whole window

// Whether a shown window of the queue has an update region (due now or at the next refresh).
bool HasPaintMessage(ThreadQueue& queue);
// A paint message when one is due now.
bool TakePaintMessage(ThreadQueue& queue, Msg* msg);
// Milliseconds until a paint of the queue is due: 0 now, kInfinite when nothing waits.
std::uint32_t PaintDueInMs(ThreadQueue& queue);
// Ends the current paint pass: what is drawn from now on waits for the next refresh.
void EndPaintPass(ThreadQueue& queue);
// Forgets the refresh of the last paint (a new display or display clock).
void ResetPaintPacing();
// Paints every window of the calling thread that waits for a paint, at once (for a
// picture of the screen that shows everything handled before it).
void PaintPendingNow();

}  // namespace plat
