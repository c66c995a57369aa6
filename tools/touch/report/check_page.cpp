/*
 * Builds the page of a check run as one HTML string: the overall result, a table of the checks,
 * three plots and the device description. The failed checks that have a first occurrence are
 * collected and numbered before anything is drawn. That list then feeds the table's mark column,
 * the circles on the path plot and the dashed lines on the size plot, so the three agree. Text
 * from the report is escaped either here or by the plot and page helpers it is handed to.
 */
#include "tools/touch/report/check_page.h"

#include <algorithm>
#include <cmath>

#include "tools/touch/checks/check_group.h"
#include "tools/touch/checks/check_report.h"
#include "tools/touch/report/guide_page.h"
#include "tools/touch/report/html_page.h"

namespace touchtool {

namespace {

// `check` points into the report's own `checks`, so the list is valid only while that vector stays
// alive and unchanged. CheckPage adds only checks whose `first` is set, and later code
// dereferences it without testing.
struct Failure {
  std::size_t number;  // from 1, as the marks are labelled
  const CheckResult* check;
};

// The sample of the contact the occurrence names (by id, else by slot) nearest its time.
const TouchSample* Where(const SessionTouches& touches, const Occurrence& o) {
  // Stays null when no contact fits, and the caller then draws no circle.
  const TouchSample* best = nullptr;
  std::int64_t bestGap = INT64_MAX;
  for (const TouchContact& c : touches.contacts()) {
    // The slot counts only when the occurrence has no tracking id. As successive contacts can
    // reuse a slot, the time window below is what tells them apart.
    const bool named = (o.trackingId >= 0 && c.trackingId == o.trackingId) ||
                       (o.trackingId < 0 && o.slot >= 0 && c.slot == o.slot);
    // The window reaches 100 ms past both ends of the contact: one lasting from 500000 to 800000
    // us accepts times from 400000 to 900000.
    if (!named || o.at.timeUs < c.downUs - 100000 || o.at.timeUs > c.upUs + 100000) continue;
    for (const TouchSample& s : c.samples) {
      const std::int64_t gap = std::llabs(s.timeUs - o.at.timeUs);
      if (gap < bestGap) bestGap = gap, best = &s;
    }
  }
  return best;
}

}  // namespace

std::string CheckPage(const CheckReport& report, const SessionTouches& touches,
                      const std::string& deviceDescription) {
  std::vector<Failure> failures;
  for (const CheckResult& c : report.checks) {
    // The number is the size before the push plus one, so the first failure gets 1. A failed check
    // without an occurrence gets no number, and its mark cell stays empty.
    if (c.verdict == Verdict::kFail && c.first) failures.push_back({failures.size() + 1, &c});
  }
  std::string b = "<h1>Driver checks: " + HtmlEscape(report.device.name) + "</h1>\n";
  b += "<p>" + HtmlEscape(report.kind) + ", " + HtmlEscape(report.protocol) + "; " +
       std::to_string(report.frames) + " frames, " + std::to_string(report.contacts) +
       " contacts, " + HtmlEscape(FormatFigure(static_cast<double>(report.durationUs) / 1e6, 1)) +
       " s. Result: " + VerdictHtml(ChecksExitCode(report) == 0 ? Verdict::kPass : Verdict::kFail) +
       "</p>\n";
  b += "<table><tr><th>check</th><th>figure</th><th>threshold</th><th>verdict</th><th>detail</th>"
       "<th>mark</th></tr>\n";
  for (const CheckResult& c : report.checks) {
    std::string mark;
    for (const Failure& f : failures) {
      // Compares addresses, which works because both loops go over `report.checks` by reference; a
      // copy in either would never match.
      if (f.check == &c) mark = std::to_string(f.number);
    }
    b += "<tr><td>" + HtmlEscape(c.name) + "</td><td>" + HtmlEscape(c.figureText) + "</td><td>" +
         HtmlEscape(c.thresholdText) + "</td><td>" + VerdictHtml(c.verdict) + "</td><td>" +
         HtmlEscape(CheckDetail(c)) + "</td><td>" + mark + "</td></tr>\n";
  }
  b += "</table>\n<h2>Plots</h2>\n<div class=\"plots\">\n";
  b += HistogramFigure("plot-intervals", FrameIntervalsMs(touches.frameTimesUs()), "ms",
                       "report intervals");

  // Paths on the surface, in device units across the position axes' ranges.
  const DeviceInfo& d = touches.device();
  const bool axes = d.Declares(touches.xAxis()) && d.Declares(touches.yAxis());
  const AxisRange x = axes ? d.Axis(touches.xAxis()) : AxisRange{};
  const AxisRange y = axes ? d.Axis(touches.yAxis()) : AxisRange{};
  // Each maximum is held at least one unit above its minimum, so an empty range such as 0 to 0 is
  // plotted as 0 to 1.
  SvgPlot paths("plot-paths", x.minimum, y.minimum, std::max(x.maximum, x.minimum + 1),
                std::max(y.maximum, y.minimum + 1));
  // Both start at 1, not 0, because `endUs` becomes the width of the size plot and `largest` a
  // divisor.
  std::int64_t endUs = 1;
  std::int32_t largest = 1;
  for (std::size_t i = 0; i < touches.contacts().size(); ++i) {
    const TouchContact& c = touches.contacts()[i];
    std::vector<double> xy;
    for (const TouchSample& s : c.samples) {
      xy.push_back(s.x), xy.push_back(s.y);
      largest = std::max(largest, s.major);
    }
    // The contact's index picks its colour here and in the size plot, so a contact looks the same
    // in both.
    paths.Polyline(xy, SeriesColour(i), 1.5);
    if (xy.size() >= 2) paths.Dot(xy[0], xy[1], 3, SeriesColour(i));
    endUs = std::max(endUs, c.upUs);
  }
  if (!touches.frameTimesUs().empty()) endUs = std::max(endUs, touches.frameTimesUs().back());
  for (const Failure& f : failures) {
    if (const TouchSample* s = Where(touches, *f.check->first)) {
      // The radius is in device units, a fortieth of the x range: 100 units on an axis from 0 to
      // 4000.
      paths.Circle(s->x, s->y, (x.maximum - x.minimum) / 40.0, kTargetColour);
    }
  }
  b += paths.Figure("each contact's path, from its dot; circles: failed checks' first occurrences");

  // Uneven scaling is needed here, as x runs to `endUs` microseconds while y only spans 0 to 1.
  SvgPlot sizes("plot-sizes", 0, 0, static_cast<double>(endUs), 1, false);
  for (std::size_t i = 0; i < touches.contacts().size(); ++i) {
    std::vector<double> ty;
    for (const TouchSample& s : touches.contacts()[i].samples) {
      ty.push_back(static_cast<double>(s.timeUs));
      // SVG's y grows downwards, so the share is taken from 1 to put large contacts at the top: a
      // major of 30 with `largest` 60 lands at 0.5. `largest` covers every contact, so the path
      // loop has to finish first.
      ty.push_back(1 - static_cast<double>(s.major) / largest);
    }
    sizes.Polyline(ty, SeriesColour(i), 1.5);
  }
  for (const Failure& f : failures) {
    const double t = static_cast<double>(f.check->first->at.timeUs);
    sizes.Line(t, 0, t, 1, kTargetColour, 1, true);
  }
  sizes.Label(18, 12,
              "size (major) up to " + std::to_string(largest) + " over " +
                  FormatFigure(static_cast<double>(endUs) / 1e6, 1) + " s");
  std::string marks;
  for (const Failure& f : failures) {
    // The first mark brings the "; dashed: " lead-in and the later ones a comma, so without
    // failures the caption ends after "over time".
    marks += (marks.empty() ? "; dashed: " : ", ") + std::to_string(f.number) + " " +
             f.check->name + " at " +
             FormatFigure(static_cast<double>(f.check->first->at.timeUs) / 1000.0, 1) + " ms";
  }
  b += sizes.Figure("each contact's size over time" + marks);
  b += "</div>\n<h2>Device</h2>\n<pre>" + HtmlEscape(deviceDescription) + "</pre>\n";
  return HtmlPage("Driver checks: " + report.device.name, b);
}

}  // namespace touchtool
