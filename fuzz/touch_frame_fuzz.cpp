// Touch frames from the message port (orvalis-ctl touch, orvalis-touch --gestures): the
// payload decoder and the range check the engine applies, then a run of frames through
// the gesture recognizer. The recognizer gets every decoded frame, in range or not, since
// the display backend's pointer input reaches it unchecked with any 32-bit position.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gesture/engine/gesture_recognizer.h"
#include "platform/gesture/engine/touch_frame_wire.h"

namespace {

using namespace plat;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Checks that records come in groups (BEGIN first, END last, one instance and target
// each) with rising sequence numbers. Targets depend on the position so that a group
// may have none (nothing is delivered) or want direct manipulation.
class CheckingSink : public GestureSink {
 public:
  Hwnd TargetAt(std::int32_t x, std::int32_t y) override {
    pending_ = x < 0 ? kNoHandle : (y & 1) ? kManipulated : kPlain;
    return pending_;
  }
  bool WantsDirectManipulation(Hwnd target) override {
    Check(target == pending_);
    return target == kManipulated;
  }
  void Deliver(Hwnd target, const GestureRecord& record) override {
    Check(target != kNoHandle && record.target == target && record.size == sizeof record);
    Check(record.sequenceId > lastSequence_);
    lastSequence_ = record.sequenceId;
    if (record.id == kGidBegin) {
      Check(!inGroup_ && target == pending_ && record.instanceId != instance_);
      inGroup_ = true;
      instance_ = record.instanceId;
      target_ = target;
      return;
    }
    Check(inGroup_ && record.instanceId == instance_ && target == target_);
    if (record.id == kGidEnd) inGroup_ = false;
    if (record.id == kGidDirectManipulation) Check(target == kManipulated);
  }

 private:
  static constexpr Hwnd kPlain = 1;
  static constexpr Hwnd kManipulated = 2;
  Hwnd pending_ = kNoHandle;
  Hwnd target_ = kNoHandle;
  bool inGroup_ = false;
  std::uint32_t instance_ = 0;
  std::uint32_t lastSequence_ = 0;
};

bool InRange(std::int32_t v) {
  return v >= kFrameCoordinateMin && v <= kFrameCoordinateMax;
}

// One payload as the port hands it over: decoded whole or refused, re-encoded (with its
// message number) to the same bytes, and the range check agreeing with the coordinates.
bool DecodeChecked(const std::uint8_t* data, std::size_t size, FrameContact* contacts,
                   std::uint32_t* count) {
  std::uint32_t sequence = 0;
  if (!DecodeTouchFrame(data, size, contacts, count, &sequence)) return false;
  Check(*count <= kMaxFrameContacts);
  const std::vector<std::uint8_t> again = EncodeTouchFrame(contacts, *count, sequence);
  Check(again.size() == size && std::memcmp(again.data(), data, size) == 0);
  bool expected = true;
  for (std::uint32_t i = 0; i < *count; ++i)
    expected = expected && InRange(contacts[i].x) && InRange(contacts[i].y);
  std::string error;
  const bool inRange = FrameInRange(contacts, *count, &error);
  Check(inRange == expected);
  if (!inRange)
    Check(error.rfind("touch frame contact ", 0) == 0 && error.find('\n') == error.npos);
  return true;
}

// The contacts the engine makes of a frame: a contact that comes and goes within one
// frame is a down and an up.
int ToInputs(const FrameContact* contacts, std::uint32_t count, ContactInput* inputs) {
  int n = 0;
  for (std::uint32_t i = 0; i < count && n < static_cast<int>(kMaxFrameContacts); ++i) {
    const FrameContact& c = contacts[i];
    if ((c.flags & kFrameFlagDown) && (c.flags & (kFrameFlagUp | kFrameFlagCancel)))
      inputs[n++] = {c.id, c.x, c.y, ContactPhase::kDown};
    if (n < static_cast<int>(kMaxFrameContacts))
      inputs[n++] = {c.id, c.x, c.y, PhaseFromFlags(c.flags)};
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FrameContact contacts[kMaxFrameContacts];
  std::uint32_t count = 0;
  DecodeChecked(data, size, contacts, &count);

  // The same bytes as payloads back to back, each sized by its own count; the first
  // contact's time field gives the milliseconds since the frame before.
  CheckingSink sink;
  GestureRecognizer recognizer(GestureMetrics{}, 96, &sink);
  std::uint32_t now = 0;
  for (std::size_t at = 0; size - at >= 4;) {
    const std::uint32_t n = data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) |
                            (static_cast<std::uint32_t>(data[at + 3]) << 24);
    if (n > kMaxFrameContacts || size - at < 4 + n * 20) break;
    const std::size_t length = 4 + n * 20;
    Check(DecodeChecked(data + at, length, contacts, &count));
    at += length;
    const std::uint32_t next = now + (count > 0 ? contacts[0].time % 2048 : 16);
    // The engine's loop runs the timers that fall due before the next frame.
    const std::uint32_t deadline = recognizer.NextDeadline();
    if (deadline != kNoDeadline && static_cast<std::int32_t>(next - deadline) > 0)
      recognizer.OnTime(deadline);
    now = next;
    ContactInput inputs[kMaxFrameContacts];
    recognizer.OnFrame(inputs, ToInputs(contacts, count, inputs), now);
    Check((recognizer.contactCount() == 0) == (recognizer.state() == RecognizerState::kIdle));
  }
  return 0;
}
