// Figures of a path of positions in millimetres: the straight line fitted through it,
// distances from a line, jitter over stretches of travel, gaps and steps backwards.
#pragma once
#include <vector>

#include "tools/touch/guide/device_space.h"

namespace touchtool {

struct FittedLine {
  Point2 centre;
  Point2 direction{1, 0};  // unit length
};

// Total least squares: the line nearest to all points (perpendicular distances).
FittedLine FitLine(const std::vector<Point2>& points);

double DistanceFromLine(const FittedLine& line, Point2 p);
FittedLine LineThrough(Point2 a, Point2 b);

struct Distances {
  double max = 0, rms = 0;
};
Distances DistancesFrom(const FittedLine& line, const std::vector<Point2>& points);

// The largest distance from the line fitted to each stretch of `stretchMm` of travel.
double StretchJitter(const std::vector<Point2>& points, double stretchMm);

// The largest gap between consecutive points against the median of the three gaps on
// either side (where that median is at least `movingMm`), and the largest gap itself. A
// gap that passes that median by no more than the stroke's own scatter can explain
// counts as 1: on a jittery screen a single step varies by a good part of itself.
struct Spacing {
  double ratio = 0, largestGapMm = 0;
};
Spacing GapSpacing(const std::vector<Point2>& points, double movingMm);

// The longest run of steps against the path's overall direction, in mm along it.
double LongestReversal(const std::vector<Point2>& points);

double Distance(Point2 a, Point2 b);

}  // namespace touchtool
