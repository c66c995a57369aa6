// Draws what the window system owns of a window: its border, caption (title text and
// close box) and static edge, and the first fill of a new client area with the class
// brush. Everything goes through the drawing layer on a surface context, so frames and
// application text share one shape and text path.
#pragma once
#include "platform/window/window_tree.h"

namespace plat {

constexpr ColorRef kCaptionColor = Rgb(0, 84, 150);
constexpr ColorRef kCaptionTextColor = Rgb(255, 255, 255);
constexpr ColorRef kCloseBoxColor = Rgb(212, 208, 200);
constexpr std::int32_t kCaptionTextIndent = 6;

void PaintFrame(Window& window);
void FillClientWithClassBrush(Window& window);
// Deletes the brushes and the context the painter keeps (the window system's shutdown).
void ReleaseFramePainter();

}  // namespace plat
