#include "tools/touch/guide/stroke_figures.h"

#include <algorithm>
#include <cmath>

namespace touchtool {

double Distance(Point2 a, Point2 b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

FittedLine FitLine(const std::vector<Point2>& points) {
  FittedLine line;
  if (points.empty()) return line;
  for (const Point2& p : points) {
    line.centre.x += p.x;
    line.centre.y += p.y;
  }
  const double n = static_cast<double>(points.size());
  line.centre.x /= n;
  line.centre.y /= n;
  double sxx = 0, syy = 0, sxy = 0;
  for (const Point2& p : points) {
    const double dx = p.x - line.centre.x, dy = p.y - line.centre.y;
    sxx += dx * dx;
    syy += dy * dy;
    sxy += dx * dy;
  }
  // The principal axis of the scatter.
  const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
  line.direction = {std::cos(angle), std::sin(angle)};
  return line;
}

FittedLine LineThrough(Point2 a, Point2 b) {
  const double length = Distance(a, b);
  FittedLine line;
  line.centre = a;
  if (length > 0) line.direction = {(b.x - a.x) / length, (b.y - a.y) / length};
  return line;
}

double DistanceFromLine(const FittedLine& line, Point2 p) {
  return std::fabs((p.x - line.centre.x) * line.direction.y -
                   (p.y - line.centre.y) * line.direction.x);
}

Distances DistancesFrom(const FittedLine& line, const std::vector<Point2>& points) {
  Distances d;
  if (points.empty()) return d;
  double sum = 0;
  for (const Point2& p : points) {
    const double e = DistanceFromLine(line, p);
    d.max = std::max(d.max, e);
    sum += e * e;
  }
  d.rms = std::sqrt(sum / static_cast<double>(points.size()));
  return d;
}

double StretchJitter(const std::vector<Point2>& points, double stretchMm) {
  double worst = 0;
  std::size_t begin = 0;
  while (begin + 2 < points.size()) {
    double travel = 0;
    std::size_t end = begin + 1;
    while (end < points.size() && travel < stretchMm) {
      travel += Distance(points[end - 1], points[end]);
      ++end;
    }
    if (travel < stretchMm && begin != 0) break;  // a short rest at the end
    const std::vector<Point2> stretch(points.begin() + static_cast<std::ptrdiff_t>(begin),
                                      points.begin() + static_cast<std::ptrdiff_t>(end));
    worst = std::max(worst, DistancesFrom(FitLine(stretch), stretch).max);
    begin = end - 1;
  }
  return worst;
}

namespace {

// The RMS of a single step's length from the stroke's noise alone, with no change of
// speed: the reports' scatter across the stroke, read from the second differences
// across the direction of travel, which neither a steady stroke, a gentle curve nor a
// missing report moves. Isotropic scatter of s per axis gives those differences an RMS
// of s*sqrt(6), and a step's length an RMS of s*sqrt(2).
double StepNoise(const std::vector<Point2>& points) {
  double sum = 0;
  std::size_t count = 0;
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    const Point2 a = points[i - 1], b = points[i], c = points[i + 1];
    const double length = Distance(a, c);
    if (length <= 0) continue;
    const double ux = (c.x - a.x) / length, uy = (c.y - a.y) / length;
    const double dx = a.x - 2 * b.x + c.x, dy = a.y - 2 * b.y + c.y;
    const double across = dx * uy - dy * ux;
    sum += across * across;
    ++count;
  }
  return count == 0 ? 0 : std::sqrt(sum / static_cast<double>(count) / 6) * std::sqrt(2.0);
}

}  // namespace

Spacing GapSpacing(const std::vector<Point2>& points, double movingMm) {
  constexpr std::size_t kAround = 3;  // gaps on either side that give the stroke's speed
  // How many RMS of the step noise a step must pass its neighbours' median by to be a gap
  // and not scatter. A step against the median of neighbours that share its ends scatters
  // by some 1.2 RMS, so a clean stroke passes this about once in a million steps; a
  // missing report adds a whole step, which shows once steps are some 6 RMS long.
  constexpr double kNoiseAllowance = 6;
  Spacing s;
  std::vector<double> gaps, around;
  for (std::size_t i = 1; i < points.size(); ++i)
    gaps.push_back(Distance(points[i - 1], points[i]));
  const double allowance = kNoiseAllowance * StepNoise(points);
  for (std::size_t i = 0; i < gaps.size(); ++i) {
    s.largestGapMm = std::max(s.largestGapMm, gaps[i]);
    around.clear();
    for (std::size_t k = i >= kAround ? i - kAround : 0; k < std::min(gaps.size(), i + kAround + 1);
         ++k) {
      if (k != i) around.push_back(gaps[k]);
    }
    if (around.size() < 2) continue;
    std::nth_element(around.begin(),
                     around.begin() + static_cast<std::ptrdiff_t>(around.size() / 2), around.end());
    const double speed = around[around.size() / 2];
    if (speed < movingMm) continue;
    // A step within the noise of the median counts as one report's worth.
    const double ratio =
        gaps[i] - speed > allowance ? gaps[i] / speed : std::min(gaps[i] / speed, 1.0);
    s.ratio = std::max(s.ratio, ratio);
  }
  return s;
}

double LongestReversal(const std::vector<Point2>& points) {
  if (points.size() < 2) return 0;
  const Point2 a = points.front(), b = points.back();
  const double length = Distance(a, b);
  if (length <= 0) return 0;
  const Point2 u{(b.x - a.x) / length, (b.y - a.y) / length};
  double worst = 0, run = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const double along =
        (points[i].x - points[i - 1].x) * u.x + (points[i].y - points[i - 1].y) * u.y;
    run = along < 0 ? run - along : 0;
    worst = std::max(worst, run);
  }
  return worst;
}

}  // namespace touchtool
