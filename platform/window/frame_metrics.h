// The non-client area the window system draws for a window: its border, caption and
// close box, and where the client area lies inside the window, from the window's styles.
#pragma once
#include <cstdint>

#include "platform/base/types.h"

namespace plat {

constexpr std::int32_t kCaptionHeight = 24;
constexpr std::int32_t kCloseBoxMargin = 2;  // around the close box inside the caption

struct FrameMetrics {
  std::int32_t outer = 0;         // outer border thickness: 1 (a line) or 2 (a raised edge)
  bool raised = false;            // the outer border is a raised edge
  bool caption = false;           // a caption bar of kCaptionHeight under the outer border
  bool closeBox = false;          // a close box at the right of the caption
  bool staticEdge = false;        // a one-pixel sunken edge around the client area
  Rect captionRect{0, 0, 0, 0};   // window coordinates
  Rect closeBoxRect{0, 0, 0, 0};  // window coordinates
  std::int32_t clientLeft = 0, clientTop = 0;  // client origin in window coordinates
  std::int32_t clientWidth = 0, clientHeight = 0;

  bool HasFrame() const { return outer > 0 || caption || staticEdge; }
  Rect ClientInWindow() const {
    return Rect{clientLeft, clientTop, clientLeft + clientWidth, clientTop + clientHeight};
  }
};

// Border: a line for the border style alone, a raised edge with the dialog frame or the
// raised window edge. Caption: both caption bits; close box: caption and system menu.
// Static edge: the static-edge extended style. Sizes are clamped at 0.
FrameMetrics ComputeFrameMetrics(std::uint32_t style, std::uint32_t exStyle, std::int32_t width,
                                 std::int32_t height);

}  // namespace plat
