// Update regions and paint messages: a window's update region is kept as one rectangle in
// client coordinates; a paint message is made for the first shown window of the thread
// (in creation order, so parents before children) that has one.
#pragma once
#include "platform/window/thread_queue.h"
#include "platform/window/window_tree.h"

namespace plat {

void AddUpdate(Window& window, const Rect& clientRect, bool erase);
void DropUpdate(Window& window);  // validates the whole window

bool HasPaintMessage(ThreadQueue& queue);
bool TakePaintMessage(ThreadQueue& queue, Msg* msg);

}  // namespace plat
