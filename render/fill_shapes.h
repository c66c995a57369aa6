// Coloured lines, rings and crosses made of filled rectangles: the drawing layer outlines
// its own shapes with the one-pixel black pen only, and a fill in any brush is exact.
#pragma once
#include <cstdint>

#include "platform/base/types.h"

// A line from (x0, y0) to (x1, y1), `thickness` pixels across, both ends included. One
// rectangle per run of pixels in a row (or column), so a line costs min(|dx|, |dy|) + 1
// fills.
void FillLine(plat::Hdc dc, plat::Hgdiobj brush, std::int32_t x0, std::int32_t y0, std::int32_t x1,
              std::int32_t y1, std::int32_t thickness);
// The outline of the ellipse with centre (cx, cy) and radii rx, ry, one pixel wide, as a
// closed polygon of `sides` lines (3 to 32). GUI thread only.
void FillEllipseOutline(plat::Hdc dc, plat::Hgdiobj brush, std::int32_t cx, std::int32_t cy,
                        std::int32_t rx, std::int32_t ry, std::int32_t sides);
// An upright cross (+) of arms `half` pixels long, `thickness` across.
void FillCross(plat::Hdc dc, plat::Hgdiobj brush, std::int32_t cx, std::int32_t cy,
               std::int32_t half, std::int32_t thickness);
// A diagonal cross (x) of arms `half` pixels long.
void FillDiagonalCross(plat::Hdc dc, plat::Hgdiobj brush, std::int32_t cx, std::int32_t cy,
                       std::int32_t half, std::int32_t thickness);
