/*
 * Compares the finger keys a device sends with the contacts that ContactStream follows, and its
 * declared properties with its kind, and reports both as one result. OnEvent keeps the state of
 * the keys, OnFrame compares it with the contacts down, and Finish turns the tally and the
 * declarations into a verdict. Key state lasts from frame to frame, so a frame's events must be
 * passed in before OnFrame is called for it.
 */
#include "tools/touch/checks/device_checks.h"

#include <linux/input-event-codes.h>

#include <algorithm>

#include "tools/touch/checks/device_kind.h"

namespace touchtool {

namespace {

// The order matters: the key at index i stands for i + 1 fingers, and kTools must equal the
// length.
constexpr int kToolCodes[] = {BTN_TOOL_FINGER, BTN_TOOL_DOUBLETAP, BTN_TOOL_TRIPLETAP,
                              BTN_TOOL_QUADTAP, BTN_TOOL_QUINTTAP};

}  // namespace

void DeviceChecks::Reset(const DeviceInfo& device, std::uint32_t kind, const ContactStream&,
                         const CheckOptions&) {
  device_ = device;
  kind_ = kind;
  highestTool_ = 0;
  for (int i = 0; i < kTools; ++i) {
    declared_[i] = device.HasCode(EV_KEY, kToolCodes[i]);
    if (declared_[i]) highestTool_ = i + 1;
  }
  down_.fill(false);
  toolsSeen_ = toolInFrame_ = false;
  disagreeingFrames_ = 0;
  tools_ = Tally{};
}

void DeviceChecks::OnEvent(const InputEvent& event, const Place& at, const ContactStream&) {
  if (event.type != EV_KEY) return;
  for (int i = 0; i < kTools; ++i) {
    if (event.code == kToolCodes[i]) {
      down_[i] = event.value != 0;
      toolsSeen_ = true;
      if (!toolInFrame_) toolAt_ = at;
      toolInFrame_ = true;
    }
  }
}

// The tools name how many fingers are down: 0 for none, else the one tool set (the
// highest declared for more fingers than it names). A device with fewer slots than
// fingers may name more fingers than it has contacts when every slot is taken.
void DeviceChecks::OnFrame(const ContactFrame& frame, const ContactStream& stream) {
  const bool toolInFrame = toolInFrame_;
  toolInFrame_ = false;
  // Until a first tool key arrives its state is unknown, and comparing the initial false values
  // would report contacts that were down from the start.
  if (highestTool_ == 0 || !toolsSeen_ || stream.mode() == ContactStream::Mode::kSingleTouch) {
    return;
  }
  int named = 0, set = 0;
  for (int i = 0; i < kTools; ++i) {
    if (down_[i]) {
      named = i + 1;
      ++set;
    }
  }
  const int contacts = static_cast<int>(frame.downCount);
  // With tools declared up to BTN_TOOL_TRIPLETAP, five contacts still expect 3.
  const int expected = std::min(contacts, highestTool_);
  // With two declared slots both taken, a tool naming three fingers agrees, since the third finger
  // has no slot to appear in.
  const bool full = stream.declaredSlots() > 0 && contacts >= stream.declaredSlots();
  const bool agrees = set <= 1 && (named == expected || (full && named > expected));
  if (agrees) {
    disagreeingFrames_ = 0;
    return;
  }
  // The first frame of a run only notes where it began. The second adds it to the tally and later
  // ones add nothing, so a run counts once however long it lasts, until an agreeing frame resets
  // the counter.
  if (disagreeingFrames_++ == 0) {
    disagreeingSince_ = toolInFrame ? toolAt_ : frame.at;  // the tool's event, if it came now
    disagreeingSlot_ = contacts > 0 ? frame.down[0]->slot : -1;
    disagreeingId_ = contacts > 0 ? frame.down[0]->trackingId : -1;
    toolsNow_ = named;
    contactsNow_ = contacts;
  }
  // A tool a report late is a lag, not a fault: two reports in a row are.
  if (disagreeingFrames_ == 2) {
    if (tools_.count() == 0) {
      firstTools_ = toolsNow_;
      firstContacts_ = contactsNow_;
    }
    tools_.Add(disagreeingSince_, disagreeingSlot_, disagreeingId_);
  }
}

void DeviceChecks::Finish(const ContactStream& stream, std::vector<CheckResult>* results) {
  std::vector<std::string> faults, warnings, notes;
  const bool direct = device_.properties.test(INPUT_PROP_DIRECT);
  if (kind_ == kKindTouchScreen && !direct) {
    faults.push_back("a touch screen without INPUT_PROP_DIRECT");
  }
  const AxisRange& x = device_.Axis(stream.axisOf(kRoleX));
  const AxisRange& y = device_.Axis(stream.axisOf(kRoleY));
  if (x.resolution <= 0 || y.resolution <= 0) {
    warnings.push_back("resolution 0 on the position axes");
  }
  if (tools_.count() > 0) {
    faults.push_back("BTN_TOOL_* named " + std::to_string(firstTools_) + " fingers with " +
                     std::to_string(firstContacts_) + " contacts down");
  }
  if (device_.properties.test(INPUT_PROP_SEMI_MT)) {
    notes.push_back("semi-MT: the slots give the bounding box of the fingers");
  }
  if (highestTool_ == 0) notes.push_back("no BTN_TOOL_* finger keys");

  CheckResult r;
  r.name = "device-properties";
  // Notes do not count, and tool disagreements make one fault however many there were; their
  // number goes to occurrences. One fault and one warning give a figure of 2 and a fail.
  const std::size_t count = faults.size() + warnings.size();
  r.figure = static_cast<double>(count);
  r.threshold = 0;
  r.figureText = std::to_string(count);
  r.thresholdText = "0";
  r.verdict = !faults.empty()     ? Verdict::kFail
              : !warnings.empty() ? Verdict::kWarn
                                  : Verdict::kPass;
  std::string note = std::string(DeviceKindName(kind_)) + (direct ? ", direct" : ", not direct");
  for (const auto* list : {&faults, &warnings, &notes}) {
    for (const std::string& s : *list) note += "; " + s;
  }
  r.note = note;
  r.occurrences = tools_.count();
  r.first = tools_.first();
  results->push_back(r);
}

}  // namespace touchtool
