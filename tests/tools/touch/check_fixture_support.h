// Fixtures for the driver checks: the real recordings read whole (device and events),
// their frames, and copies with exactly one fault injected.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/touch/checks/check_result.h"
#include "tools/touch/checks/driver_checks.h"
#include "tools/touch/device_info.h"
#include "tools/touch/input_event_observer.h"

namespace check_fixtures {

using touchtool::DeviceInfo;
using touchtool::InputEvent;

struct Stream {
  DeviceInfo device;
  std::vector<InputEvent> events;
};

// The events files of data/recordings (.events with their device's .desc, and
// self-contained .evemu; with `yaml` the libinput record files too), sorted by name.
std::vector<std::string> RecordingFiles(bool yaml = false);

// A recording read through the tool's own reader; `file` is a name in RecordingsDir().
::testing::AssertionResult Load(const std::string& file, Stream* stream);

// An event of `type`, `code` and `value` at `us` microseconds.
InputEvent At(std::int64_t us, int type, int code, int value);

// Runs the checks over the stream and returns the finished engine's report.
touchtool::CheckReport RunChecks(const Stream& stream, touchtool::CheckOptions options = {});

// The result of check `name`; fails the test when the report has none.
const touchtool::CheckResult& Result(const touchtool::CheckReport& report, const std::string& name);

// The stream's frames: [begin, end) event indices, end just after the SYN_REPORT; time
// from the first event's.
struct Frame {
  std::size_t begin, end;
  std::int64_t timeUs;
};
std::vector<Frame> Frames(const std::vector<InputEvent>& events);

// Where a fault went: the first occurrence must lie between the frames around it (or,
// for a fault made of several changes, around one of them).
struct Injection {
  struct Window {
    std::int64_t earliestUs;  // the frame before the change (the stream's start for none)
    std::int64_t latestUs;    // the frame after it
  };
  std::int64_t timeUs = 0;  // the frame that carries the (first) change
  std::vector<Window> windows;
  bool Holds(std::int64_t us) const;
};

enum class Fault {
  kDuplicateId,         // a second finger takes the first one's tracking id
  kBounce,              // a lift, and a new contact 20 ms later at the same place
  kDroppedReport,       // SYN_DROPPED before a frame
  kEveryFourthMissing,  // every fourth report removed over the motion
  kStuckContact,        // the last lift never comes, though BTN_TOUCH goes to 0
  kSlotBeyond,          // the second finger in a slot beyond the declared ones
  kSizeOutOfRange,      // a contact size above its axis's maximum
  kSizeZero,            // a contact of size 0
  kMinorOverMajor,      // a minor size larger than the major
  kPositionOutOfRange,  // a position beyond its axis's maximum
  kJump,                // a finger moved by half the surface for one frame
  kTouchKeyTwo,         // BTN_TOUCH 2
  kTimeBackwards,       // a frame 5 ms earlier than the one before
};
const char* FaultName(Fault fault);

// Injects `fault` into `stream`; false (with a failure) when the recording has no place
// for it.
::testing::AssertionResult Inject(Fault fault, Stream* stream, Injection* where);

// The same stream as a single-touch device would give it: BTN_TOUCH with ABS_X, ABS_Y.
Stream SingleTouch(const Stream& stream);

}  // namespace check_fixtures
