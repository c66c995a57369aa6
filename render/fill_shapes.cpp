/*
 * Breaks lines, ellipse outlines and crosses down into solid rectangles. The ellipse and both
 * crosses are built from FillLine calls, and FillLine passes each run of pixels to Fill. The brush
 * travels as an argument, so nothing is selected into the context or needs restoring. The unit
 * circle tables are the only state kept between calls, and they are filled without a lock.
 */
#include "render/fill_shapes.h"

#include <cmath>
#include <cstdlib>

#include "platform/draw/draw.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr std::int32_t kMaxSides = 32;

// One slot more than kMaxSides, because the closing corner at index `sides` is stored too.
struct UnitCircle {
  bool ready = false;
  double cos[kMaxSides + 1];
  double sin[kMaxSides + 1];
};

void Fill(plat::Hdc dc, plat::Hgdiobj brush, std::int64_t left, std::int64_t top,
          std::int64_t right, std::int64_t bottom) {
  // The drawing layer clips; here only the 32-bit range has to hold.
  auto clamp = [](std::int64_t v) {
    return static_cast<std::int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
  };
  const plat::Rect r{clamp(left), clamp(top), clamp(right), clamp(bottom)};
  plat::FillRect(dc, &r, brush);
}

}  // namespace

void FillLine(plat::Hdc dc, plat::Hgdiobj brush, std::int32_t x0, std::int32_t y0, std::int32_t x1,
              std::int32_t y1, std::int32_t thickness) {
  // The difference of two 32-bit values can need 33 bits, hence the 64-bit arithmetic.
  const std::int64_t dx = std::int64_t{x1} - x0;
  const std::int64_t dy = std::int64_t{y1} - y0;
  // Thickness 3 puts one pixel on each side; thickness 2 gives 0 here, so the extra pixel falls on
  // the far side.
  const std::int64_t before = (thickness - 1) / 2;  // pixels on the near side of the line
  const bool flat = std::llabs(dx) >= std::llabs(dy);
  const std::int64_t steps = flat ? std::llabs(dx) : std::llabs(dy);
  // A single point becomes a square. Returning here also keeps acrossAt from dividing by zero.
  if (steps == 0) {
    Fill(dc, brush, x0 - before, y0 - before, x0 - before + thickness, y0 - before + thickness);
    return;
  }
  // Walks the long axis; each run of equal short-axis positions is one rectangle.
  const std::int64_t step = (flat ? dx : dy) > 0 ? 1 : -1;
  const std::int64_t along0 = flat ? x0 : y0;
  const std::int64_t across0 = flat ? y0 : x0;
  const std::int64_t delta = flat ? dy : dx;
  auto acrossAt = [&](std::int64_t i) {
    // Rounded to the nearest pixel, halves away from zero.
    const std::int64_t num = delta * i * 2;
    // With steps 2 and i 1, a delta of 1 gives (2 + 2) / 4 = 1 and a delta of -1 gives (-2 - 2) /
    // 4 = -1.
    const std::int64_t q = (num >= 0 ? num + steps : num - steps) / (2 * steps);
    return across0 + q;
  };
  std::int64_t runStart = 0;
  std::int64_t runAcross = acrossAt(0);
  // The extra round past the end gets a differing position, which flushes the last run. From (0,
  // 0) to (4, 2) the runs are x 0, x 1 to 2 and x 3 to 4, on rows 0, 1 and 2.
  for (std::int64_t i = 1; i <= steps + 1; ++i) {
    const std::int64_t across = i <= steps ? acrossAt(i) : runAcross + 1;
    if (across == runAcross) continue;
    std::int64_t a = along0 + runStart * step;
    std::int64_t b = along0 + (i - 1) * step;
    // A line walked towards smaller coordinates yields its run reversed; the rectangle needs the
    // smaller edge first.
    if (a > b) std::swap(a, b);
    if (flat) {
      Fill(dc, brush, a, runAcross - before, b + 1, runAcross - before + thickness);
    } else {
      Fill(dc, brush, runAcross - before, a, runAcross - before + thickness, b + 1);
    }
    runStart = i;
    runAcross = across;
  }
}

void FillEllipseOutline(plat::Hdc dc, plat::Hgdiobj brush, std::int32_t cx, std::int32_t cy,
                        std::int32_t rx, std::int32_t ry, std::int32_t sides) {
  if (sides < 3) sides = 3;
  if (sides > kMaxSides) sides = kMaxSides;
  // The unit circle's corners, once per number of sides (a paint draws many outlines).
  static UnitCircle circles[kMaxSides + 1];
  UnitCircle& unit = circles[sides];
  if (!unit.ready) {
    for (std::int32_t i = 0; i <= sides; ++i) {
      unit.cos[i] = std::cos(kTwoPi * i / sides);
      unit.sin[i] = std::sin(kTwoPi * i / sides);
    }
    unit.ready = true;
  }
  // Starts at angle zero. The last corner rounds back to this point, which closes the outline.
  std::int32_t px = cx + rx;
  std::int32_t py = cy;
  for (std::int32_t i = 1; i <= sides; ++i) {
    const std::int32_t x = cx + static_cast<std::int32_t>(std::lround(rx * unit.cos[i]));
    const std::int32_t y = cy + static_cast<std::int32_t>(std::lround(ry * unit.sin[i]));
    FillLine(dc, brush, px, py, x, y, 1);
    px = x;
    py = y;
  }
}

void FillCross(plat::Hdc dc, plat::Hgdiobj brush, std::int32_t cx, std::int32_t cy,
               std::int32_t half, std::int32_t thickness) {
  FillLine(dc, brush, cx - half, cy, cx + half, cy, thickness);
  FillLine(dc, brush, cx, cy - half, cx, cy + half, thickness);
}

void FillDiagonalCross(plat::Hdc dc, plat::Hgdiobj brush, std::int32_t cx, std::int32_t cy,
                       std::int32_t half, std::int32_t thickness) {
  // `half` counts pixels along each axis, not along the slanted arm.
  FillLine(dc, brush, cx - half, cy - half, cx + half, cy + half, thickness);
  FillLine(dc, brush, cx - half, cy + half, cx + half, cy - half, thickness);
}
