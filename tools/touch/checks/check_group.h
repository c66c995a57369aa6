// A group of driver checks: fed the raw events and the frames of contacts, it adds its
// checks' results at the end.
#pragma once
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/touch/checks/check_registry.h"
#include "tools/touch/checks/check_result.h"
#include "tools/touch/checks/contact_stream.h"
#include "tools/touch/device_info.h"
#include "tools/touch/frame_tracker.h"
#include "tools/touch/input_event_observer.h"

namespace touchtool {

// Contact sizes accepted by a device root (ContactsMin..ContactsMax), in quarter pixels
// of a screen of this size.
struct ContactSizeRange {
  std::uint32_t minimum = 0;
  std::uint32_t maximum = 0;
  ScreenSize screen;
};

struct CheckOptions {
  Thresholds thresholds;
  std::optional<ContactSizeRange> contactSizes;
  // The stream was made from TouchPoints (a script, see script_stream.h): the checks of
  // what only a kernel device shows do not apply.
  bool fromTouchPoints = false;
  // Set when the source was stopped early (Ctrl-C): the contacts down at its end were
  // cut off, not stuck. May be null.
  const std::atomic<bool>* stopped = nullptr;
  bool strict = false;                  // a warning fails
  std::vector<std::string> skip, only;  // check names left out, or the only ones run
};

class CheckGroup {
 public:
  virtual ~CheckGroup() = default;
  // `kind`: a DeviceKindBit.
  virtual void Reset(const DeviceInfo& device, std::uint32_t kind, const ContactStream& stream,
                     const CheckOptions& options) = 0;
  // Every event, after the stream has taken it; `at` from the stream's start.
  virtual void OnEvent(const InputEvent& event, const Place& at, const ContactStream& stream) = 0;
  // Every frame; the group may mark its contacts.
  virtual void OnFrame(const ContactFrame& frame, const ContactStream& stream) = 0;
  // The stream ended: the results, in the order the checks are listed.
  virtual void Finish(const ContactStream& stream, std::vector<CheckResult>* results) = 0;
};

// The verdict of a check that fails on any occurrence, with its count as the figure.
CheckResult CountedCheck(const char* name, const Tally& tally, std::string note = {});
// A check that does not apply: why, in the note.
CheckResult NotApplicable(const char* name, std::string note);
// A number for the table: at most `decimals` places, no trailing zeros.
std::string FormatFigure(double value, int decimals = 1);

}  // namespace touchtool
