/*
 * Matches recorded touches to the steps of a plan, measures each match and judges the whole run.
 * ValidatePlan walks the steps with one index into the contacts that only moves forward:
 * Validation::Take consumes contacts until some meet the step, and Validation::Measure turns those
 * into figures and a verdict. JudgeAll then folds the matched steps into one result per validator,
 * and the taps feed the calibration fit. When the contacts run out during a step, the later steps
 * are marked as not reached.
 */
#include "tools/touch/guide/guide_run.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "tools/touch/checks/check_group.h"
#include "tools/touch/checks/check_report.h"
#include "tools/touch/guide/stroke_figures.h"

namespace touchtool {

namespace {

// What makes a touch fit a step.
constexpr double kTapMaxUs = 1.0e6;       // a tap lifts within a second
constexpr double kTapMaxExtentMm = 10.0;  // and stays within 10 mm of where it landed
constexpr double kHoldShortest = 0.8;     // a hold lasts at least 80 % of the time asked
// Wider than a tap's limit, so that a finger wandering during a hold is still matched and then
// fails on its jitter or drift, instead of being passed over as no hold.
constexpr double kHoldMaxExtentMm = 20.0;
constexpr double kLineShortest = 0.3;     // a stroke covers at least 30 % of the line
constexpr double kHoldSettleUs = 0.25e6;  // landing and lifting, left out of a hold's figures
constexpr double kDrumrollGapUs = 1.0e6;  // longest pause between two taps of a roll
constexpr double kJumpMm = 10.0;          // one report to the next: a swap or a merge
// The summaries and details below spell this length out as "per 10 mm", so the texts have to
// change along with it.
constexpr double kStretchMm = 10.0;
constexpr double kMovingMm = 0.2;

// Formats a length as text, unlike DeviceSpace::Mm, which converts a position.
std::string Mm(double v) {
  return FormatFigure(v, 2) + " mm";
}

// Matches and measures steps against one set of contacts. It holds references only, so the
// touches, space and limits must outlive it. Steps name their contacts by index into contacts_,
// which therefore has to keep its order for the whole run.
class Validation {
 public:
  Validation(const SessionTouches& touches, const DeviceSpace& space, const GuideThresholds& limits)
      : contacts_(touches.contacts()), space_(space), limits_(limits) {}

  // Takes touches from `*next` until the step's rule is met; false when they run out.
  bool Take(StepResult* r, std::size_t* next);
  void Measure(StepResult* r) const;

 private:
  std::vector<Point2> Path(const TouchContact& c, bool movedOnly, std::int64_t fromUs = INT64_MIN,
                           std::int64_t toUs = INT64_MAX) const;
  double Extent(const TouchContact& c) const;
  bool IsTap(const TouchContact& c) const {
    return static_cast<double>(c.upUs - c.downUs) <= kTapMaxUs && Extent(c) <= kTapMaxExtentMm;
  }
  std::vector<std::size_t> Group(std::size_t first) const;
  int Peak(const std::vector<std::size_t>& group) const;
  double LargestJump(const TouchContact& c) const;
  void CountContacts(StepResult* r) const;

  const std::vector<TouchContact>& contacts_;
  const DeviceSpace& space_;
  const GuideThresholds& limits_;
};

// Gives the contact's samples in millimetres, in their recorded order. Both time bounds are
// inclusive, and `movedOnly` leaves out samples whose moved flag is clear. The result can be
// empty, which callers have to allow for.
std::vector<Point2> Validation::Path(const TouchContact& c, bool movedOnly, std::int64_t fromUs,
                                     std::int64_t toUs) const {
  std::vector<Point2> path;
  for (const TouchSample& s : c.samples) {
    if ((movedOnly && !s.moved) || s.timeUs < fromUs || s.timeUs > toUs) continue;
    path.push_back(space_.Mm(s.x, s.y));
  }
  return path;
}

// Measures from the landing point, not across the whole path: a finger that strays 8 mm left and
// then 8 mm right has an extent of 8, not 16. A stroke that returns to its start keeps the
// furthest distance it reached.
double Validation::Extent(const TouchContact& c) const {
  if (c.samples.empty()) return 0;
  const Point2 first = space_.Mm(c.samples.front().x, c.samples.front().y);
  double extent = 0;
  for (const TouchSample& s : c.samples)
    extent = std::max(extent, Distance(first, space_.Mm(s.x, s.y)));
  return extent;
}

// The contact at `first` and every later one down while one of the group is.
std::vector<std::size_t> Validation::Group(std::size_t first) const {
  // `until` grows as members join, so contacts chain: with contacts down over 0-100, 80-200 and
  // 150-300, the third joins through the second although it never met the first. Stopping at the
  // first later landing relies on contacts_ being in order of downUs.
  std::vector<std::size_t> group{first};
  std::int64_t until = contacts_[first].upUs;
  for (std::size_t i = first + 1; i < contacts_.size() && contacts_[i].downUs <= until; ++i) {
    group.push_back(i);
    until = std::max(until, contacts_[i].upUs);
  }
  return group;
}

// The number of fingers down can only rise when one lands, so it is enough to count at each
// landing. For contacts over 0-100, 80-200 and 150-300 the counts are 1, 2 and 2, giving a peak of
// 2.
int Validation::Peak(const std::vector<std::size_t>& group) const {
  int peak = 0;
  for (std::size_t i : group) {
    int down = 0;
    for (std::size_t k : group) {
      // A contact that lifts at the very moment another lands is not counted as down with it. By
      // the same test a contact of zero length misses itself, hence the floor of 1 below.
      if (contacts_[k].downUs <= contacts_[i].downUs && contacts_[k].upUs > contacts_[i].downUs)
        ++down;
    }
    peak = std::max(peak, std::max(down, 1));
  }
  return peak;
}

// Compares neighbouring samples, moved or not; a contact with fewer than two gives 0.
double Validation::LargestJump(const TouchContact& c) const {
  double jump = 0;
  for (std::size_t i = 1; i < c.samples.size(); ++i) {
    jump = std::max(jump, Distance(space_.Mm(c.samples[i - 1].x, c.samples[i - 1].y),
                                   space_.Mm(c.samples[i].x, c.samples[i].y)));
  }
  return jump;
}

// Tries contacts from `*next` on, and leaves `*next` just after the last one it consumed, matched
// or not. Contacts passed over are counted in r->skipped and are not offered to later steps, so
// one step that is hard to meet can use up the touches meant for those after it. r->step must be
// set beforehand.
bool Validation::Take(StepResult* r, std::size_t* next) {
  const PlanStep& step = r->step;
  const Point2 a = space_.MmOfFraction(step.x, step.y), b = space_.MmOfFraction(step.x2, step.y2);
  while (*next < contacts_.size()) {
    const std::size_t i = *next;
    const TouchContact& c = contacts_[i];
    bool met = false;
    std::vector<std::size_t> taken{i};
    switch (step.kind) {
      case StepKind::kTap:
        // The place of the tap is not looked at here. A tap far from its target is matched and
        // then fails on its offset in Measure.
        met = IsTap(c);
        break;
      case StepKind::kHold:
        // A hold of 3 seconds has to last at least 2.4; there is no upper limit.
        met = static_cast<double>(c.upUs - c.downUs) >= kHoldShortest * step.seconds * 1e6 &&
              Extent(c) <= kHoldMaxExtentMm;
        break;
      case StepKind::kLine:
        // On a prompted line of 100 mm the finger has to get 30 mm away from where it landed.
        // Direction and place are left to Measure.
        met = Extent(c) >= kLineShortest * Distance(a, b);
        break;
      case StepKind::kFingers:
        taken = Group(i);
        // Two fingers down together are enough to match, whatever number was asked for, so that
        // four fingers out of five are reported as a fault and not skipped. A lone contact is
        // passed over unless the step asks for one finger.
        met = step.count == 1 || Peak(taken) >= 2;
        break;
      case StepKind::kDrumroll: {
        taken.clear();
        // Collects taps in a row up to the number asked for, ending at the first contact that is
        // no tap or that lands too late. Two are enough to match: 5 taps where 8 were asked for
        // are a match, and CountContacts reports the shortfall.
        for (std::size_t k = i;
             k < contacts_.size() && taken.size() < static_cast<std::size_t>(step.count); ++k) {
          if (!IsTap(contacts_[k])) break;
          // The pause runs from landing to landing, not from lift to landing.
          if (!taken.empty() &&
              static_cast<double>(contacts_[k].downUs - contacts_[taken.back()].downUs) >
                  kDrumrollGapUs)
            break;
          taken.push_back(k);
        }
        met = taken.size() >= 2;
        // The list may be empty here, when the first contact is no tap, and back() below needs an
        // element. Giving up only the first contact lets a roll start at the next one.
        if (!met) taken = {i};
        break;
      }
    }
    *next = taken.back() + 1;
    if (met) {
      r->contacts = taken;
      return true;
    }
    r->skipped += taken.size();
  }
  return false;
}

// Fills in the figures for fingers and drumrolls, and passes the step only when no fault was
// found. Each kind of fault adds one to f.faults however many contacts show it; the number of
// contacts goes into the text.
void Validation::CountContacts(StepResult* r) const {
  ContactFigures& f = r->count;
  f.expected = r->step.count;
  f.seen = static_cast<int>(r->contacts.size());
  f.peak = Peak(r->contacts);
  std::vector<std::string> faults;
  const auto fault = [&](const std::string& text) {
    ++f.faults;
    faults.push_back(text);
  };
  // Ids given twice to contacts down at the same time.
  int shared = 0;
  for (std::size_t x = 0; x < r->contacts.size(); ++x) {
    for (std::size_t y = x + 1; y < r->contacts.size(); ++y) {
      const TouchContact& p = contacts_[r->contacts[x]];
      const TouchContact& q = contacts_[r->contacts[y]];
      // A negative id is not compared. Since y comes after x in landing order, q landing before p
      // lifts is all that an overlap needs.
      if (p.trackingId >= 0 && p.trackingId == q.trackingId && q.downUs < p.upUs) ++shared;
    }
  }
  int jumps = 0;
  double jump = 0;
  for (std::size_t i : r->contacts) {
    const double j = LargestJump(contacts_[i]);
    if (j > kJumpMm) ++jumps, jump = std::max(jump, j);
  }
  if (r->step.kind == StepKind::kFingers) {
    if (f.peak != f.expected)
      fault(std::to_string(f.peak) + " of " + std::to_string(f.expected) + " fingers down at once");
    // Group gathers every contact that overlaps the chain, so a finger that lifts and lands again
    // while others stay down adds a contact without raising the peak. With 3 fingers that gives 4
    // seen and 3 at once, and only this fault is raised.
    if (f.seen > f.expected)
      fault(std::to_string(f.seen) + " contacts in all: a finger was lost and found again");
    if (shared) fault(std::to_string(shared) + " ids given to two contacts at once");
    if (jumps)
      fault(std::to_string(jumps) + " contacts jumped " + Mm(jump) + ": swapped or merged");
  } else {
    if (f.seen != f.expected)
      fault(std::to_string(f.seen) + " of " + std::to_string(f.expected) + " taps seen");
    // A roll is played by two fingers, so two contacts down together are expected; a third is a
    // fault.
    if (f.peak > 2) fault(std::to_string(f.peak) + " contacts down at once");
    if (shared) fault(std::to_string(shared) + " ids reused while down");
    if (jumps) fault(std::to_string(jumps) + " taps jumped " + Mm(jump) + ": merged contacts");
  }
  for (std::size_t i = 0; i < faults.size(); ++i) f.detail += (i ? "; " : "") + faults[i];
  r->verdict = f.faults == 0 ? Verdict::kPass : Verdict::kFail;
  r->summary = std::to_string(f.seen) + " contacts, " + std::to_string(f.peak) + " at once" +
               (faults.empty() ? "" : ": " + f.detail);
}

// Call it only after Take has returned true, because it reads the first of r->contacts, and only
// once per result, because the means and the travel are summed onto the values already in r.
void Validation::Measure(StepResult* r) const {
  const PlanStep& step = r->step;
  const TouchContact& c = contacts_[r->contacts.front()];
  switch (step.kind) {
    case StepKind::kTap: {
      TapFigures& t = r->tap;
      const std::vector<Point2> path = Path(c, false);
      // The reported position is the mean of all the samples. Dividing inside the loop means that
      // an empty path divides nothing.
      for (const Point2& p : path) {
        t.reportedMm.x += p.x / static_cast<double>(path.size());
        t.reportedMm.y += p.y / static_cast<double>(path.size());
      }
      t.targetMm = space_.MmOfFraction(step.x, step.y);
      t.offsetMm = Distance(t.reportedMm, t.targetMm);
      // The centre is the middle half of each axis, bounds included: a target at (0.3, 0.5) counts
      // as centre, one at (0.2, 0.5) as edge.
      t.centre = std::fabs(step.x - 0.5) <= 0.25 && std::fabs(step.y - 0.5) <= 0.25;
      r->verdict = t.offsetMm <= limits_.accuracyMm ? Verdict::kPass : Verdict::kFail;
      r->summary = "offset " + Mm(t.offsetMm);
      break;
    }
    case StepKind::kHold: {
      HoldFigures& h = r->hold;
      h.seconds = static_cast<double>(c.upUs - c.downUs) / 1e6;
      // The ends are trimmed only from a hold longer than one second, which leaves more than half
      // a second to measure. A 3 second hold is measured from 0.25 to 2.75 s, while h.seconds
      // still gives the full 3.
      const bool settle = static_cast<double>(c.upUs - c.downUs) > 4 * kHoldSettleUs;
      const auto from = c.downUs + (settle ? static_cast<std::int64_t>(kHoldSettleUs) : 0);
      const auto to = c.upUs - (settle ? static_cast<std::int64_t>(kHoldSettleUs) : 0);
      const std::vector<Point2> path = Path(c, false, from, to);
      for (const Point2& p : path) {
        h.meanMm.x += p.x / static_cast<double>(path.size());
        h.meanMm.y += p.y / static_cast<double>(path.size());
      }
      double sum = 0;
      // Needs a second pass, since the distances are taken from the finished mean. This makes the
      // jitter independent of how far the finger was from the target.
      for (const Point2& p : path) {
        const double d = Distance(p, h.meanMm);
        h.maxMm = std::max(h.maxMm, d);
        sum += d * d;
      }
      h.rmsMm = path.empty() ? 0 : std::sqrt(sum / static_cast<double>(path.size()));
      // Drift: the mean of the first second against that of the last.
      const std::vector<Point2> first = Path(c, false, from, from + 1000000);
      const std::vector<Point2> last = Path(c, false, to - 1000000, to);
      const auto mean = [](const std::vector<Point2>& ps) {
        Point2 m;
        for (const Point2& p : ps)
          m.x += p.x / static_cast<double>(ps.size()), m.y += p.y / static_cast<double>(ps.size());
        return m;
      };
      h.driftMm = first.empty() || last.empty() ? 0 : Distance(mean(first), mean(last));
      r->verdict = h.rmsMm <= limits_.jitterMm && h.driftMm <= limits_.driftMm ? Verdict::kPass
                                                                               : Verdict::kFail;
      r->summary = "jitter " + Mm(h.rmsMm) + " RMS, " + Mm(h.maxMm) + " at most, drift " +
                   Mm(h.driftMm) + " over " + FormatFigure(h.seconds, 1) + " s";
      break;
    }
    case StepKind::kLine: {
      LineFigures& l = r->line;
      l.startMm = space_.MmOfFraction(step.x, step.y);
      l.endMm = space_.MmOfFraction(step.x2, step.y2);
      const std::vector<Point2> path = Path(c, true);
      // The stroke is measured against two lines: the one that fits it best, which shows how
      // straight the device reports it, and the prompted one, which also includes how well the
      // person followed it.
      const Distances fit = DistancesFrom(FitLine(path), path);
      const Distances prompt = DistancesFrom(LineThrough(l.startMm, l.endMm), path);
      l.fitMaxMm = fit.max, l.fitRmsMm = fit.rms;
      l.promptMaxMm = prompt.max, l.promptRmsMm = prompt.rms;
      l.jitterMm = StretchJitter(path, kStretchMm);
      const Spacing spacing = GapSpacing(path, kMovingMm);
      l.spacingRatio = spacing.ratio, l.largestGapMm = spacing.largestGapMm;
      l.reversedMm = LongestReversal(path);
      for (std::size_t i = 1; i < path.size(); ++i) l.travelMm += Distance(path[i - 1], path[i]);
      // The distance from the prompted line is left out of the verdict: a straight stroke drawn 5
      // mm beside the prompt does not fail for that. The limits themselves still pass.
      const bool ok = l.fitMaxMm <= limits_.linearityMm && l.jitterMm <= limits_.strokeJitterMm &&
                      l.spacingRatio <= limits_.spacingRatio && l.reversedMm <= limits_.reversedMm;
      r->verdict = ok ? Verdict::kPass : Verdict::kFail;
      r->summary = "from its line " + Mm(l.fitMaxMm) + " at most, from the prompted line " +
                   Mm(l.promptMaxMm) + ", jitter " + Mm(l.jitterMm) + " per 10 mm, gaps " +
                   FormatFigure(l.spacingRatio, 2) + "x, backwards " + Mm(l.reversedMm);
      break;
    }
    case StepKind::kFingers:
    case StepKind::kDrumroll:
      CountContacts(r);
      break;
  }
}

// A figure equal to its threshold passes. `higherFails` set to false turns the comparison round,
// for a figure that has to reach a minimum.
ValidatorResult Judge(std::string name, double figure, double threshold, std::string unit,
                      std::string detail, bool higherFails = true) {
  ValidatorResult v{std::move(name), Verdict::kPass,  figure,
                    threshold,       std::move(unit), std::move(detail)};
  if (higherFails ? figure > threshold : figure < threshold) v.verdict = Verdict::kFail;
  return v;
}

// Keeps the threshold for display but has no figure. The verdict kNotApplicable does not make
// ExitCode report failure.
ValidatorResult NotMeasured(std::string name, double threshold, std::string unit, std::string why) {
  return ValidatorResult{std::move(name), Verdict::kNotApplicable, std::nullopt,
                         threshold,       std::move(unit),         std::move(why)};
}

// Gives the same seven results in the same order whatever the plan held, with NotMeasured in place
// of those that lack steps. Unmatched steps are left out here; ExitCode counts them through their
// own verdicts. `contacts` has to be the list that the steps' indices refer to.
std::vector<ValidatorResult> JudgeAll(const std::vector<StepResult>& steps,
                                      const DeviceSpace& space, const GuideThresholds& t,
                                      const std::vector<TouchContact>& contacts) {
  std::vector<const StepResult*> taps, holds, lines, counts;
  for (const StepResult& s : steps) {
    if (!s.matched) continue;
    switch (s.step.kind) {
      case StepKind::kTap:
        taps.push_back(&s);
        break;
      case StepKind::kHold:
        holds.push_back(&s);
        break;
      case StepKind::kLine:
        lines.push_back(&s);
        break;
      default:
        counts.push_back(&s);
    }
  }
  std::vector<ValidatorResult> out;
  if (taps.empty()) {
    out.push_back(NotMeasured("accuracy", t.accuracyMm, "mm", "no taps"));
  } else {
    // The worst tap decides and the means only inform: offsets of 1, 1 and 4 mm are judged on 4,
    // with a mean of 2 in the detail.
    double max = 0, sum = 0, centre = 0, edge = 0;
    int centres = 0, edges = 0;
    for (const StepResult* s : taps) {
      max = std::max(max, s->tap.offsetMm);
      sum += s->tap.offsetMm;
      (s->tap.centre ? centre : edge) += s->tap.offsetMm;
      ++(s->tap.centre ? centres : edges);
    }
    std::string detail = "mean " + Mm(sum / static_cast<double>(taps.size())) + " over " +
                         std::to_string(taps.size()) + " taps";
    if (centres) detail += "; centre mean " + Mm(centre / centres);
    if (edges) detail += "; edges mean " + Mm(edge / edges);
    out.push_back(Judge("accuracy", max, t.accuracyMm, "mm", detail));
  }
  // Held fingers by RMS, the one that moved most; strokes by jitter per 10 mm.
  double holdRms = -1, holdMax = 0, drift = 0, strokeJitter = 0;
  for (const StepResult* s : holds) {
    // holdRms starts at -1 so that even a hold with an RMS of 0 is taken. holdMax belongs to the
    // hold with the largest RMS and need not be the largest of all.
    if (s->hold.rmsMm > holdRms) holdRms = s->hold.rmsMm, holdMax = s->hold.maxMm;
    drift = std::max(drift, s->hold.driftMm);
  }
  for (const StepResult* s : lines) strokeJitter = std::max(strokeJitter, s->line.jitterMm);
  if (holds.empty() && lines.empty()) {
    out.push_back(NotMeasured("jitter", t.jitterMm, "mm", "no held fingers or strokes"));
  } else if (holds.empty()) {
    out.push_back(
        Judge("jitter", strokeJitter, t.strokeJitterMm, "mm",
              "strokes: " + Mm(strokeJitter) + " per 10 mm of travel at most; no held fingers"));
  } else {
    std::string detail = "held: " + Mm(holdMax) + " at most, drift " + Mm(drift) + " (threshold " +
                         Mm(t.driftMm) + ")";
    if (!lines.empty())
      detail += "; strokes: " + Mm(strokeJitter) + " per 10 mm at most (threshold " +
                Mm(t.strokeJitterMm) + ")";
    ValidatorResult v = Judge("jitter", holdRms, t.jitterMm, "mm", detail);
    // The row shows the hold's RMS, but drift or strokes over their own limits fail it too. It can
    // therefore read as failed with a figure below the threshold, and the detail gives the other
    // values.
    if (drift > t.driftMm || strokeJitter > t.strokeJitterMm) v.verdict = Verdict::kFail;
    out.push_back(v);
  }
  if (lines.empty()) {
    out.push_back(NotMeasured("linearity", t.linearityMm, "mm", "no strokes"));
    out.push_back(NotMeasured("spacing", t.spacingRatio, "ratio", "no strokes"));
    out.push_back(NotMeasured("reversed-motion", t.reversedMm, "mm", "no strokes"));
    out.push_back(NotMeasured("edge-reach", t.edgeReachMm, "mm", "no strokes"));
  } else {
    double fit = 0, fitRms = 0, prompt = 0, ratio = 0, gap = 0, reversed = 0;
    for (const StepResult* s : lines) {
      // Each maximum is taken on its own, so the values in one detail text may come from different
      // strokes.
      fit = std::max(fit, s->line.fitMaxMm);
      fitRms = std::max(fitRms, s->line.fitRmsMm);
      prompt = std::max(prompt, s->line.promptMaxMm);
      ratio = std::max(ratio, s->line.spacingRatio);
      gap = std::max(gap, s->line.largestGapMm);
      reversed = std::max(reversed, s->line.reversedMm);
    }
    out.push_back(Judge(
        "linearity", fit, t.linearityMm, "mm",
        "RMS " + Mm(fitRms) + " at most; from the prompted lines " + Mm(prompt) + " at most"));
    out.push_back(Judge("spacing", ratio, t.spacingRatio, "ratio",
                        "largest gap " + Mm(gap) + ", against the gaps around it"));
    out.push_back(Judge("reversed-motion", reversed, t.reversedMm, "mm", "longest step backwards"));
    // Each edge a prompted line reaches: the closest any stroke came to it.
    const char* names[4] = {"left", "right", "top", "bottom"};
    bool asked[4] = {};
    double closest[4] = {INFINITY, INFINITY, INFINITY, INFINITY};
    for (const StepResult* s : lines) {
      const PlanStep& p = s->step;
      // Only a coordinate of exactly 0 or 1 asks for an edge; a line ending at 0.99 does not.
      asked[0] |= p.x == 0 || p.x2 == 0;
      asked[1] |= p.x == 1 || p.x2 == 1;
      asked[2] |= p.y == 0 || p.y2 == 0;
      asked[3] |= p.y == 1 || p.y2 == 1;
      for (const TouchSample& sample : contacts[s->contacts.front()].samples) {
        const Point2 m = space.Mm(sample.x, sample.y);
        const double d[4] = {m.x, space.widthMm() - m.x, m.y, space.heightMm() - m.y};
        // Every stroke counts towards all four edges, also those it was not aimed at. A sample
        // beyond the edge counts as distance 0.
        for (int e = 0; e < 4; ++e) closest[e] = std::min(closest[e], std::max(0.0, d[e]));
      }
    }
    // Distances are clamped at 0, so a value still negative after the loop means that no edge was
    // asked for. Otherwise the edge least well reached decides: left 1.5 mm and right 3 mm are
    // judged on 3.
    double worst = -1;
    std::string detail;
    for (int e = 0; e < 4; ++e) {
      if (!asked[e]) continue;
      worst = std::max(worst, closest[e]);
      detail += (detail.empty() ? "" : ", ") + std::string(names[e]) + " " + Mm(closest[e]);
    }
    if (worst < 0) {
      out.push_back(NotMeasured("edge-reach", t.edgeReachMm, "mm", "no stroke asks for an edge"));
    } else {
      out.push_back(Judge("edge-reach", worst, t.edgeReachMm, "mm", detail));
    }
  }
  if (counts.empty()) {
    out.push_back(NotMeasured("contact-count", 0, "faults", "no fingers or drumroll"));
  } else {
    int faults = 0;
    std::string detail;
    for (const StepResult* s : counts) {
      faults += s->count.faults;
      if (s->count.faults)
        detail += (detail.empty() ? "" : "; ") + std::string("step ") + std::to_string(s->index) +
                  ": " + s->count.detail;
    }
    if (detail.empty()) detail = std::to_string(counts.size()) + " steps as asked";
    // With a threshold of 0, a single fault in any step fails the validator.
    out.push_back(Judge("contact-count", faults, 0, "faults", detail));
  }
  return out;
}

}  // namespace

// Both loops are needed: edge-reach is judged only across the strokes, so a run can fail there
// although each of its steps passed.
int GuideRun::ExitCode() const {
  for (const StepResult& s : steps) {
    if (!s.reached || s.verdict != Verdict::kPass) return kExitChecksFailed;
  }
  for (const ValidatorResult& v : validators) {
    if (v.verdict == Verdict::kFail) return kExitChecksFailed;
  }
  return 0;
}

// Changes the plan in place and returns the notes on it. A slot count of 0 stands for a device
// that sets no limit.
std::vector<std::string> FitPlanToTouches(Plan* plan, const SessionTouches& touches) {
  const ContactStream& stream = touches.stream();
  // A single-touch device follows one contact; one listing its contacts, as many as it sends.
  const int slots = stream.declaredSlots() > 0                           ? stream.declaredSlots()
                    : stream.mode() == ContactStream::Mode::kSingleTouch ? 1
                                                                         : 0;
  return FitPlanToDevice(plan, slots);
}

// Works on its own copy of the plan, so fitting it to the device leaves the caller's plan as it
// was. `onStep` may be null; it is called for each step tried, in order, with `context` handed
// through, but not for steps that were not reached.
GuideRun ValidatePlan(Plan plan, const SessionTouches& touches, const DeviceSpace& space,
                      const GuideThresholds& thresholds, StepListener onStep, void* context) {
  GuideRun run;
  run.units = space.Describe();
  run.notes = FitPlanToTouches(&plan, touches);
  Validation validation(touches, space, thresholds);
  std::size_t next = 0;
  bool exhausted = false;
  for (std::size_t i = 0; i < plan.steps.size(); ++i) {
    StepResult r;
    r.index = i + 1;
    r.step = plan.steps[i];
    if (exhausted) {
      r.reached = false;
      r.summary = "not reached";
      run.steps.push_back(r);
      continue;
    }
    r.matched = validation.Take(&r, &next);
    if (r.matched) {
      validation.Measure(&r);
    } else {
      r.verdict = Verdict::kFail;
      r.summary = "no matching touches";
      // Take fails only when no contacts are left, so no later step could match either.
      exhausted = true;
    }
    if (onStep) onStep(r, context);
    run.steps.push_back(r);
  }
  run.validators = JudgeAll(run.steps, space, thresholds, touches.contacts());
  std::vector<CalibrationPair> pairs;
  for (const StepResult& s : run.steps) {
    if (!s.matched || s.step.kind != StepKind::kTap) continue;
    // Pairs run from where the device reported a tap to where the target was, both as fractions:
    // with X inverted, a target at 0.1 is reported near 0.9. Taps that failed on accuracy are
    // kept, because swapped or inverted axes show up as just such misses.
    pairs.push_back({space.FractionOfMm(s.tap.reportedMm), {s.step.x, s.step.y}});
  }
  run.calibration = FitCalibration(pairs, space.widthMm(), space.heightMm());
  return run;
}

// Gives one line without a newline. Touches passed over are mentioned only for a matched step, and
// only when there were some.
std::string StepLine(const StepResult& s) {
  const std::string head = "step " + std::to_string(s.index);
  if (!s.matched) return head + ": no matching touches (" + s.step.text + ")";
  std::string line = head + " (" + s.step.text + "): " + VerdictName(s.verdict) + ": " + s.summary;
  if (s.skipped) line += "; " + std::to_string(s.skipped) + " touches passed over";
  return line;
}

}  // namespace touchtool
