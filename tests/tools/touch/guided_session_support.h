// Synthetic guided sessions: a plan performed by a perfect hand on a declared slotted
// touch screen with a resolution, and the same with known faults of the screen
// injected, as the raw events a source would give.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/touch/device_info.h"
#include "tools/touch/guide/plan.h"
#include "tools/touch/input_event_observer.h"

namespace guided {

// The surface: 0 to 4000 by 0 to 2400 at 16 units per mm (250 x 150 mm), 10 slots; the
// default plan's targets fall on whole units.
inline constexpr int kUnitsPerMm = 16;
inline constexpr int kMaxX = 4000, kMaxY = 2400;
inline constexpr double kWidthMm = double{kMaxX} / kUnitsPerMm;
inline constexpr double kHeightMm = double{kMaxY} / kUnitsPerMm;

struct Distortion {
  double offsetXMm = 0;  // every report moved by this much
  double scale = 1;      // about the centre
  bool swapXy = false;   // reported X is the finger's Y fraction, and Y its X
  bool invertY = false;
  double jitterRmsMm = 0;  // every report off by this RMS distance, at random
  double bowMm = 0;        // strokes bow off their line, most at their middle
  int dropEvery = 0;       // every Nth report of a stroke missing
  unsigned seed = 7;
};

struct Session {
  touchtool::DeviceInfo device;
  std::vector<touchtool::InputEvent> events;
};

touchtool::DeviceInfo GuidedDevice();
Session Perform(const touchtool::Plan& plan, const Distortion& distortion = {});

// The calibration that undoes `distortion`'s map of fractions (a b c d e f).
std::vector<double> UndoingMatrix(const Distortion& distortion);

}  // namespace guided
