/*
 * Works out a window's border, caption, close box and client area from its style bits and size
 * alone. The thicknesses come first, then the client area is what they leave, and the caption and
 * close box are placed last.
 */
#include "platform/window/frame_metrics.h"

#include <algorithm>

#include "platform/window/window.h"

namespace plat {

FrameMetrics ComputeFrameMetrics(std::uint32_t style, std::uint32_t exStyle, std::int32_t width,
                                 std::int32_t height) {
  FrameMetrics m;
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (style & (kWsBorder | kWsDlgFrame)) {
    m.raised = (style & kWsDlgFrame) != 0 || (exStyle & kWsExWindowEdge) != 0;
    m.outer = m.raised ? 2 : 1;
  }
  // Both bits must be present; a plain non-zero test would give a window with only a border a
  // caption.
  m.caption = (style & kWsCaption) == kWsCaption;
  m.closeBox = m.caption && (style & kWsSysMenu) != 0;
  m.staticEdge = (exStyle & kWsExStaticEdge) != 0;
  const std::int32_t edge = m.staticEdge ? 1 : 0;
  const std::int32_t captionHeight = m.caption ? kCaptionHeight : 0;

  // For 200x100 with outer 2, caption and static edge, the client starts at (3, 27) and measures
  // 194x70.
  m.clientLeft = std::min(m.outer + edge, width);
  m.clientTop = std::min(m.outer + captionHeight + edge, height);
  m.clientWidth = std::max(width - 2 * (m.outer + edge), 0);
  m.clientHeight = std::max(height - 2 * (m.outer + edge) - captionHeight, 0);

  if (m.caption) {
    m.captionRect = Rect{m.outer, m.outer, std::max(width - m.outer, m.outer),
                         std::min(m.outer + kCaptionHeight, height)};
  }
  if (m.closeBox) {
    const std::int32_t side = kCaptionHeight - 2 * kCloseBoxMargin;
    const std::int32_t right = width - m.outer - kCloseBoxMargin;
    const std::int32_t top = m.outer + kCloseBoxMargin;
    // The box is 20 pixels wide, so with outer 2 the window must be at least 26 wide.
    if (right - side >= m.outer)
      m.closeBoxRect = Rect{right - side, top, right, top + side};
    else
      m.closeBox = false;  // too narrow to hold one
  }
  return m;
}

}  // namespace plat
