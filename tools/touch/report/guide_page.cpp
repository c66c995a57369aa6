/*
 * Turns a finished guided run into one HTML page, and supplies the interval and verdict helpers
 * that the check page uses too. GuidePage writes the sections in order and asks TapsPlot and
 * StepPlot for figures, which draw in millimetres after DeviceSpace has converted the device
 * coordinates. A step refers to its touches by index into the session's contacts, so the run and
 * the touches handed in must belong together. Steps without matching touches appear in the table
 * but get no plot.
 */
#include "tools/touch/report/guide_page.h"

#include <algorithm>
#include <cmath>

#include "tools/touch/checks/check_group.h"
#include "tools/touch/checks/check_report.h"
#include "tools/touch/report/html_page.h"

namespace touchtool {

namespace {

// Returns x and y alternating in one flat list, the form SvgPlot::Polyline takes. A contact
// without samples gives an empty list.
std::vector<double> PathMm(const TouchContact& c, const DeviceSpace& space) {
  std::vector<double> xy;
  for (const TouchSample& s : c.samples) {
    const Point2 p = space.Mm(s.x, s.y);
    xy.push_back(p.x);
    xy.push_back(p.y);
  }
  return xy;
}

SvgPlot SurfacePlot(const std::string& id, const DeviceSpace& space) {
  return SvgPlot(id, 0, 0, space.widthMm(), space.heightMm());
}

// Call this only for a matched step: the tap, hold and line cases take `s.contacts.front()`
// unchecked, so the list must not be empty.
std::string StepPlot(const StepResult& s, const GuidePageInput& in) {
  const DeviceSpace& space = *in.space;
  const auto& contacts = in.touches->contacts();
  const std::string id = "plot-step-" + std::to_string(s.index);
  const GuideThresholds& limits = *in.thresholds;
  switch (s.step.kind) {
    case StepKind::kTap: {
      const TapFigures& t = s.tap;
      // Half the width of the view around the target. It grows with the offset to keep the
      // reported point inside, but not below 4 mm: an offset of 2 mm gives 4 (8 mm across), one of
      // 6 mm gives 9 (18 mm across).
      const double r = std::max(4.0, 1.5 * t.offsetMm);
      SvgPlot plot(id, t.targetMm.x - r, t.targetMm.y - r, t.targetMm.x + r, t.targetMm.y + r);
      plot.Circle(t.targetMm.x, t.targetMm.y, limits.accuracyMm, "#999999");
      // Shapes drawn later cover earlier ones, so the path goes before the arrow, cross and dot.
      plot.Polyline(PathMm(contacts[s.contacts.front()], space), kReportColour, 1);
      plot.Arrow(t.targetMm.x, t.targetMm.y, t.reportedMm.x, t.reportedMm.y, kOffsetColour);
      plot.Cross(t.targetMm.x, t.targetMm.y, kTargetColour);
      plot.Dot(t.reportedMm.x, t.reportedMm.y, 3, kReportColour);
      plot.Label(18, 12, FormatFigure(2 * r, 0) + " mm across; circle: the tolerance");
      return plot.Figure("the target (cross), the reports and their mean (dot)");
    }
    case StepKind::kHold: {
      const HoldFigures& h = s.hold;
      // The same idea with a floor of 3 mm: a `maxMm` of 1 gives 3, one of 5 gives 6.5, labelled
      // "13.0 mm across".
      const double r = std::max(3.0, 1.3 * h.maxMm);
      SvgPlot plot(id, h.meanMm.x - r, h.meanMm.y - r, h.meanMm.x + r, h.meanMm.y + r);
      for (const TouchSample& sample : contacts[s.contacts.front()].samples) {
        const Point2 p = space.Mm(sample.x, sample.y);
        plot.Dot(p.x, p.y, 1.5, kReportColour);
      }
      plot.Circle(h.meanMm.x, h.meanMm.y, limits.jitterMm, kTargetColour);
      plot.Label(18, 12, FormatFigure(2 * r, 1) + " mm across; circle: the jitter tolerance");
      return plot.Figure("the held finger's reports around their mean");
    }
    case StepKind::kLine: {
      SvgPlot plot = SurfacePlot(id, space);
      plot.Line(s.line.startMm.x, s.line.startMm.y, s.line.endMm.x, s.line.endMm.y, kTargetColour,
                1.5, true);
      plot.Polyline(PathMm(contacts[s.contacts.front()], space), kReportColour, 2);
      return plot.Figure("the stroke against the prompted line (dashed)");
    }
    default: {
      SvgPlot plot = SurfacePlot(id, space);
      // Colours follow the position within the step, not the contact's index in the session, so
      // each step starts the palette afresh.
      for (std::size_t k = 0; k < s.contacts.size(); ++k) {
        const std::vector<double> xy = PathMm(contacts[s.contacts[k]], space);
        plot.Polyline(xy, SeriesColour(k), 2);
        // The dot marks the first sample, which gives the path a direction. A contact without
        // samples has no `xy[0]` to draw.
        if (xy.size() >= 2) plot.Dot(xy[0], xy[1], 4, SeriesColour(k));
      }
      return plot.Figure("each contact where it went down, in its own colour");
    }
  }
}

std::string TapsPlot(const GuidePageInput& in) {
  SvgPlot plot = SurfacePlot("plot-taps", *in.space);
  bool any = false;
  for (const StepResult& s : in.run->steps) {
    if (!s.matched || s.step.kind != StepKind::kTap) continue;
    any = true;
    // The offsets drawn five times their length, to be seen on the whole surface.
    const Point2 t = s.tap.targetMm, r = s.tap.reportedMm;
    // With the target at (50, 50) and the report at (51, 49.5), the arrow ends at (55, 47.5).
    plot.Arrow(t.x, t.y, t.x + 5 * (r.x - t.x), t.y + 5 * (r.y - t.y), kOffsetColour);
    plot.Cross(t.x, t.y, kTargetColour);
  }
  // An empty string, so that a run without matched taps shows no figure at all instead of a bare
  // frame.
  if (!any) return {};
  return plot.Figure("every tap's target (cross) and its offset, drawn five times its length");
}

}  // namespace

std::vector<double> FrameIntervalsMs(const std::vector<std::int64_t>& times) {
  std::vector<double> out;
  // Starting at 1 makes empty and single-element lists give no intervals. Times of 0, 8000 and
  // 16500 us give 8.0 and 8.5 ms.
  for (std::size_t i = 1; i < times.size(); ++i) {
    out.push_back(static_cast<double>(times[i] - times[i - 1]) / 1000.0);
  }
  return out;
}

std::string VerdictHtml(Verdict verdict) {
  // A verdict that is neither pass nor fail gets "na". The three class names must match the style
  // rules in HtmlPage.
  const char* cls = verdict == Verdict::kPass ? "pass" : verdict == Verdict::kFail ? "fail" : "na";
  return std::string("<span class=\"") + cls + "\">" + VerdictName(verdict) + "</span>";
}

// The pointers in `in` are borrowed and dereferenced without a test, so they have to be set and
// stay valid for the whole call.
std::string GuidePage(const GuidePageInput& in) {
  const GuideRun& run = *in.run;
  const GuideSummary& sum = *in.summary;
  std::string b = "<h1>Touch screen guide: " + HtmlEscape(sum.device.name) + "</h1>\n";
  b += "<p>Plan " + HtmlEscape(sum.planPath) + "; " + std::to_string(sum.frames) + " frames, " +
       std::to_string(sum.contacts) + " contacts, " +
       HtmlEscape(FormatFigure(static_cast<double>(sum.durationUs) / 1e6, 1)) + " s; " +
       HtmlEscape(run.units) +
       ". Result: " + VerdictHtml(run.ExitCode() == 0 ? Verdict::kPass : Verdict::kFail) + "</p>\n";
  b += "<h2>Validators</h2>\n<table><tr><th>validator</th><th>figure</th><th>threshold</th>"
       "<th>verdict</th><th>detail</th></tr>\n";
  for (const ValidatorResult& v : run.validators) {
    // A figure or threshold that has no value is shown as "-", without a unit.
    const auto num = [&](const std::optional<double>& x) {
      return x ? HtmlEscape(FormatFigure(*x, 2) + " " + v.unit) : std::string("-");
    };
    b += "<tr><td>" + HtmlEscape(v.name) + "</td><td>" + num(v.figure) + "</td><td>" +
         num(v.threshold) + "</td><td>" + VerdictHtml(v.verdict) + "</td><td>" +
         HtmlEscape(v.detail) + "</td></tr>\n";
  }
  b += "</table>\n<h2>Calibration</h2>\n<pre>" +
       HtmlEscape(CalibrationText(run.calibration, sum.device.name)) + "</pre>\n";
  b += "<h2>Steps</h2>\n<table><tr><th>step</th><th>plan "
       "line</th><th>verdict</th><th>figures</th></tr>\n";
  for (const StepResult& s : run.steps) {
    // The order matters: a step that was not reached must say so before the lack of touches is
    // looked at, and the step's own verdict is shown only once it has matched.
    const std::string verdict = !s.reached   ? "<span class=\"na\">not reached</span>"
                                : !s.matched ? "<span class=\"fail\">no matching touches</span>"
                                             : VerdictHtml(s.verdict);
    b += "<tr><td>" + std::to_string(s.index) + "</td><td>" + std::to_string(s.step.line) + ": " +
         HtmlEscape(s.step.text) + "</td><td>" + verdict + "</td><td>" + HtmlEscape(s.summary) +
         "</td></tr>\n";
  }
  b += "</table>\n<h2>Plots</h2>\n<div class=\"plots\">\n";
  b += TapsPlot(in);
  b += HistogramFigure("plot-intervals", FrameIntervalsMs(in.touches->frameTimesUs()), "ms",
                       "report intervals");
  for (const StepResult& s : run.steps) {
    if (!s.matched) continue;
    // The search below relies on Figure writing the caption tag once and escaping ids, labels and
    // captions, so no text can imitate it. The 12 is the length of that tag.
    const std::string plot = StepPlot(s, in);
    // The caption names the step first.
    const std::size_t at = plot.find("<figcaption>") + 12;
    // This text goes in after Figure has escaped its caption, so the step's text has to be escaped
    // here.
    b += plot.substr(0, at) + "step " + std::to_string(s.index) + " (" + HtmlEscape(s.step.text) +
         "), " + VerdictName(s.verdict) + ": " + plot.substr(at);
  }
  b += "</div>\n<h2>Plan</h2>\n<pre>";
  for (const PlanStep& p : in.plan->steps)
    b += std::to_string(p.line) + ": " + HtmlEscape(p.text) + "\n";
  b += "</pre>\n";
  for (const std::string& note : run.notes) b += "<p>" + HtmlEscape(note) + "</p>\n";
  b += "<h2>Device</h2>\n<pre>" + HtmlEscape(in.deviceDescription) + "</pre>\n";
  // The title is passed unescaped because HtmlPage escapes it; escaping it here as well would show
  // entities in the title.
  return HtmlPage("Touch screen guide: " + sum.device.name, b);
}

}  // namespace touchtool
