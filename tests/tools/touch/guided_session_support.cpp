/*
 * Performs a plan as a simulated hand and writes down the raw input events a slotted touch panel
 * would send. Perform passes the steps in order to one Performer, whose clock, tracking ids and
 * random generator run on from step to step. Still and Stroke place the fingers, Frame sends them
 * through Report, which applies the distortion, and Lift ends the contacts. Take moves the session
 * out, so it comes last. UndoingMatrix works out the inverse of the same map on its own, so its
 * order of swap, inversion, scale and offset must stay that of Report.
 */
#include "tools/touch/guided_session_support.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace guided {

namespace {

using touchtool::InputEvent;
using touchtool::PlanStep;
using touchtool::StepKind;

constexpr std::int64_t kTickUs = 10000;  // 100 reports a second

struct Finger {
  int slot;
  double fx, fy;  // where the finger is, in fractions of the screen
};

class Performer {
 public:
  // The noise depends only on the seed and the calls made, so a test sees the same jitter on each
  // run.
  Performer(const Distortion& d) : d_(d), random_(d.seed) {}

  void Step(const PlanStep& s) {
    switch (s.kind) {
      case StepKind::kTap:
        Still({{0, s.x, s.y}}, 80000);
        break;
      case StepKind::kHold:
        Still({{0, s.x, s.y}}, static_cast<std::int64_t>(s.seconds * 1e6));
        break;
      case StepKind::kLine:
        Stroke(s);
        break;
      case StepKind::kFingers: {
        std::vector<Finger> fingers;
        for (int i = 0; i < s.count; ++i) {
          // Fingers spread from 0.15 to 0.85 of the width and alternate in height: three stand at
          // 0.15, 0.5 and 0.85, with the middle one at 0.6 down and the others at 0.5. The max
          // keeps a single finger from dividing by zero.
          fingers.push_back({i, 0.15 + 0.7 * i / std::max(1, s.count - 1), 0.5 + 0.1 * (i % 2)});
        }
        Still(fingers, 500000);
        break;
      }
      case StepKind::kDrumroll:
        // Taps alternate between slots 0 and 1, with 60 ms down and 40 ms up, so one contact has
        // ended before the next begins and ten taps take a second.
        for (int i = 0; i < s.count; ++i) Still({{i % 2, 0.4 + 0.2 * (i % 2), 0.6}}, 60000, 40000);
        break;
    }
  }
  Session Take() {
    session_.device = GuidedDevice();
    return std::move(session_);
  }

 private:
  // The fractions of the screen the device reports for a finger at (fx, fy).
  void Report(double fx, double fy, int* x, int* y) {
    double u = fx, v = fy;
    // The swap comes before the inversion: a finger at (0.2, 0.7) becomes (0.7, 0.2) and then
    // (0.7, 0.8).
    if (d_.swapXy) std::swap(u, v);
    if (d_.invertY) v = 1 - v;
    u = 0.5 + (u - 0.5) * d_.scale;
    v = 0.5 + (v - 0.5) * d_.scale;
    // The offset is added after scaling, so it is the same 1.5 mm anywhere on the surface. Near an
    // edge the clamp below cuts it short, as a panel can't report beyond its range.
    double mx = u * kWidthMm + d_.offsetXMm, my = v * kHeightMm;
    if (d_.jitterRmsMm > 0) {
      // The RMS distance is shared by two independent axes, so each gets it divided by the root of
      // two: 0.3 mm in all is about 0.212 mm on each.
      std::normal_distribution<double> noise(0.0, d_.jitterRmsMm / std::sqrt(2.0));
      mx += noise(random_);
      my += noise(random_);
    }
    *x = std::clamp(static_cast<int>(std::lround(mx * kUnitsPerMm)), 0, kMaxX);
    *y = std::clamp(static_cast<int>(std::lround(my * kUnitsPerMm)), 0, kMaxY);
  }
  void Event(int type, int code, int value) {
    InputEvent e;
    e.sec = now_ / 1000000;
    e.usec = now_ % 1000000;
    e.type = static_cast<std::uint16_t>(type);
    e.code = static_cast<std::uint16_t>(code);
    e.value = value;
    session_.events.push_back(e);
  }
  void Frame(const std::vector<Finger>& fingers, bool first) {
    for (const Finger& f : fingers) {
      int x, y;
      Report(f.fx, f.fy, &x, &y);
      Event(EV_ABS, ABS_MT_SLOT, f.slot);
      // A contact gets its id only in its first frame. Ids count up from 100 and are not reused;
      // the duplicate id test relies on the first being 100.
      if (first) Event(EV_ABS, ABS_MT_TRACKING_ID, nextId_++);
      Event(EV_ABS, ABS_MT_POSITION_X, x);
      Event(EV_ABS, ABS_MT_POSITION_Y, y);
      Event(EV_ABS, ABS_MT_TOUCH_MAJOR, 8);
    }
    if (first) Event(EV_KEY, BTN_TOUCH, 1);
    Event(EV_SYN, SYN_REPORT, 0);
  }
  // Only the slots are read here, so Stroke may pass a finger with zero coordinates. An id of -1
  // ends the contact in its slot.
  void Lift(const std::vector<Finger>& fingers) {
    for (const Finger& f : fingers) {
      Event(EV_ABS, ABS_MT_SLOT, f.slot);
      Event(EV_ABS, ABS_MT_TRACKING_ID, -1);
    }
    Event(EV_KEY, BTN_TOUCH, 0);
    Event(EV_SYN, SYN_REPORT, 0);
  }
  void Still(const std::vector<Finger>& fingers, std::int64_t durationUs,
             std::int64_t pauseUs = 300000) {
    // An 80 ms tap gives eight frames, at 0 to 70 ms, and the lift falls at 80 ms. The clock moves
    // with t, so frames and lift stay in time order.
    for (std::int64_t t = 0; t < durationUs; t += kTickUs, now_ += kTickUs) Frame(fingers, t == 0);
    Lift(fingers);
    now_ += pauseUs;
  }
  void Stroke(const PlanStep& s) {
    const int ticks = 150;  // 1.5 s from end to end
    const double lx = (s.x2 - s.x) * kWidthMm, ly = (s.y2 - s.y) * kHeightMm;
    // The length divides below, so the ends must differ; ParsePlan refuses a line whose ends are
    // the same.
    const double length = std::hypot(lx, ly);
    for (int k = 0; k <= ticks; ++k, now_ += kTickUs) {
      // The first report stays because it carries the tracking id, and the last because it reaches
      // the end of the line. The loop still advances the clock on a skip, so with 5 the reports on
      // both sides of a gap are 20 ms and two steps apart.
      if (d_.dropEvery > 0 && k > 0 && k < ticks && k % d_.dropEvery == 0) continue;
      const double t = static_cast<double>(k) / ticks;
      // The bow, across the line, in mm.
      const double off = 4 * d_.bowMm * t * (1 - t);
      // The vector (-ly, lx) over the length is the unit normal in mm, scaled by the bow and
      // turned back into fractions. A bow of 2 mm gives 4 * 2 * 0.5 * 0.5 = 2 mm at the middle and
      // 0 at both ends.
      const double fx = s.x + t * (s.x2 - s.x) + off * (-ly / length) / kWidthMm;
      const double fy = s.y + t * (s.y2 - s.y) + off * (lx / length) / kHeightMm;
      Frame({{0, fx, fy}}, k == 0);
    }
    Lift({{0, 0, 0}});
    now_ += 300000;
  }

  Distortion d_;
  std::mt19937 random_;
  Session session_;
  std::int64_t now_ = 1000000;
  int nextId_ = 100;
};

// Sets the range and the capability bit together, so that an axis is not declared in one place and
// absent in the other.
void Axis(touchtool::DeviceInfo* d, int code, int maximum, int resolution) {
  touchtool::AxisRange& a = d->axes[static_cast<std::size_t>(code)];
  a.declared = true;
  a.minimum = 0;
  a.maximum = maximum;
  a.resolution = resolution;
  d->codes[EV_ABS].set(static_cast<std::size_t>(code));
}

}  // namespace

touchtool::DeviceInfo GuidedDevice() {
  touchtool::DeviceInfo d;
  d.name = "Guided Test Panel";
  d.codes[EV_SYN].set(SYN_REPORT);
  d.codes[EV_KEY].set(BTN_TOUCH);
  d.touchKey = true;
  d.properties.set(INPUT_PROP_DIRECT);
  Axis(&d, ABS_X, kMaxX, kUnitsPerMm);
  Axis(&d, ABS_Y, kMaxY, kUnitsPerMm);
  Axis(&d, ABS_MT_SLOT, 9, 0);
  Axis(&d, ABS_MT_TOUCH_MAJOR, 255, 0);
  Axis(&d, ABS_MT_POSITION_X, kMaxX, kUnitsPerMm);
  Axis(&d, ABS_MT_POSITION_Y, kMaxY, kUnitsPerMm);
  Axis(&d, ABS_MT_TRACKING_ID, 65535, 0);
  return d;
}

Session Perform(const touchtool::Plan& plan, const Distortion& distortion) {
  Performer performer(distortion);
  for (const PlanStep& s : plan.steps) performer.Step(s);
  return performer.Take();
}

std::vector<double> UndoingMatrix(const Distortion& d) {
  // The injected map of fractions: r = A·f + t, with f the finger's and r the reported.
  double a = 1, b = 0, c = 0, e = 0, f = 1, g = 0;  // rx = a u + b v + c, ry = e u + f v + g
  // Swapping exchanges the rows, giving rx = v and ry = u; an inversion then turns the second into
  // ry = 1 - u.
  if (d.swapXy) a = 0, b = 1, e = 1, f = 0;
  if (d.invertY) e = -e, f = -f, g = 1 - g;
  // Scaling about the centre moves the constant too: 1.03 turns a constant of 0 into -0.015, which
  // keeps 0.5 at 0.5.
  const auto scale = [&](double* k1, double* k2, double* k0) {
    *k1 *= d.scale, *k2 *= d.scale, *k0 = 0.5 + (*k0 - 0.5) * d.scale;
  };
  scale(&a, &b, &c);
  scale(&e, &f, &g);
  c += d.offsetXMm / kWidthMm;
  // Its inverse: f = A⁻¹·(r - t).
  const double det = a * f - b * e;
  // The determinant is the scale squared, negative after a swap or an inversion alone, so the
  // scale must not be 0. For an offset of 1.5 mm on 250 mm the result is 1 0 -0.006 0 1 0.
  const double ia = f / det, ib = -b / det, ie = -e / det, iff = a / det;
  return {ia, ib, -(ia * c + ib * g), ie, iff, -(ie * c + iff * g)};
}

}  // namespace guided
