/*
 * Loads touch recordings into memory, splits them into frames and plants a chosen fault in a
 * stream, so that tests can see whether the driver checks find it at the right time. Load fills a
 * Stream, Inject edits its events in place, and RunChecks feeds the result to the engine. Nearly
 * every injector first calls Frames to find a place, edits the events, then has Around cut the
 * edited stream again to give the fault's time and window. Frame indices go stale once events are
 * inserted or erased, so each edit has to account for them. Injection::Holds then judges a
 * reported time against those windows.
 */
#include "tools/touch/check_fixture_support.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "support/test_env.h"
#include "tools/touch/record/recording.h"

namespace check_fixtures {

namespace {

namespace fs = std::filesystem;
using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

// How the device tells contacts apart: by numbered slots, by SYN_MT_REPORT after each contact, or
// not at all.
enum class Kind { kSlots, kReports, kSingle };

// The slot test must come first, since a device with slots normally declares ABS_MT_POSITION_X too
// and would otherwise be taken for kReports.
Kind KindOf(const DeviceInfo& d) {
  if (d.Declares(ABS_MT_SLOT)) return Kind::kSlots;
  if (d.Declares(ABS_MT_POSITION_X)) return Kind::kReports;
  return Kind::kSingle;
}

int XCode(const DeviceInfo& d) {
  return KindOf(d) == Kind::kSingle ? ABS_X : ABS_MT_POSITION_X;
}

// The width axis is a fallback that is not itself tested for. If the stream has no events of it,
// the size faults fail for want of a place.
int MajorCode(const DeviceInfo& d) {
  return d.Declares(ABS_MT_TOUCH_MAJOR) ? ABS_MT_TOUCH_MAJOR : ABS_MT_WIDTH_MAJOR;
}

// Chosen by the major axis, not by whether the minor one is declared, so that both sizes come from
// the same touch or width pair.
int MinorCode(const DeviceInfo& d) {
  return d.Declares(ABS_MT_TOUCH_MAJOR) ? ABS_MT_TOUCH_MINOR : ABS_MT_WIDTH_MINOR;
}

// For example, 1234567 us becomes 1 s and 234567 us.
void SetTime(InputEvent* e, std::int64_t us) {
  e->sec = us / 1000000;
  e->usec = us % 1000000;
}

bool Has(const std::vector<InputEvent>& events, const Frame& f, int type, int code) {
  for (std::size_t i = f.begin; i < f.end; ++i) {
    if (events[i].type == type && events[i].code == code) return true;
  }
  return false;
}

// A frame of plain motion: a position changes, no contact comes or goes.
bool Motion(const Stream& s, const Frame& f) {
  // Only the X axis counts as movement, so a frame that changes Y alone is not motion.
  return Has(s.events, f, EV_ABS, XCode(s.device)) &&
         !Has(s.events, f, EV_ABS, ABS_MT_TRACKING_ID) && !Has(s.events, f, EV_KEY, BTN_TOUCH);
}

// A motion frame between two others, as near the middle of the stream as there is one.
bool MiddleOfMotion(const Stream& s, const std::vector<Frame>& frames, std::size_t* k) {
  const std::size_t middle = frames.size() / 2;
  // Searches outward from the middle: with 10 frames it tries 5, then 6 and 4, then 7 and 3.
  for (std::size_t d = 0; d < frames.size(); ++d) {
    for (std::size_t c : {middle + d, middle - d}) {
      if (c < 1 || c + 1 >= frames.size()) continue;
      // All three frames must move, so callers may use k - 1 and k + 1 and know that no contact
      // starts or ends there. *k is written only on success.
      if (Motion(s, frames[c - 1]) && Motion(s, frames[c]) && Motion(s, frames[c + 1])) {
        *k = c;
        return true;
      }
    }
  }
  return false;
}

// The first frame from the middle on with an event of `code`; its index in *event.
bool FrameWith(const Stream& s, const std::vector<Frame>& frames, int code, std::size_t* k,
               std::size_t* event) {
  // Neither the first nor the last frame is tried, so the one found has a neighbour on both sides:
  // with 10 frames, 5 to 8 are searched. Writing c + 1 < size avoids the wrap that size - 1 would
  // give for no frames.
  for (std::size_t c = std::max<std::size_t>(frames.size() / 2, 1); c + 1 < frames.size(); ++c) {
    for (std::size_t i = frames[c].begin; i < frames[c].end; ++i) {
      if (s.events[i].type == EV_ABS && s.events[i].code == code) {
        *k = c;
        *event = i;
        return true;
      }
    }
  }
  return false;
}

// The frame holding event `index`.
std::size_t FrameOf(const std::vector<Frame>& frames, std::size_t index) {
  // Frames follow each other without gaps, so the first one that ends beyond the index holds it.
  // With ends 4 and 9, event 4 is in frame 1. Events after the last SYN_REPORT count to the last
  // frame.
  for (std::size_t k = 0; k < frames.size(); ++k) {
    if (index < frames[k].end) return k;
  }
  return frames.size() - 1;
}

// From the frame before frame k to the frame after it.
Injection::Window WindowAround(const std::vector<Frame>& frames, std::size_t k) {
  // At the stream's edges the window starts at 0 or ends at the frame's own time. The min and max
  // matter when time runs backwards: for frames at 100, 95 and 116 ms the window around the second
  // is 95 to 116 ms, not 100 to 116.
  const std::int64_t at = frames[k].timeUs;
  const std::int64_t before = k > 0 ? frames[k - 1].timeUs : 0;
  const std::int64_t after = frames[k + 1 < frames.size() ? k + 1 : k].timeUs;
  return {std::min(before, at), std::max(after, at)};
}

// The window around frame k of the (modified) stream.
Injection Around(const std::vector<InputEvent>& events, std::size_t k) {
  // Call this after the edit, with k counted in the edited stream; k must be a valid frame there.
  const std::vector<Frame> frames = Frames(events);
  Injection where;
  where.timeUs = frames[k].timeUs;
  where.windows.push_back(WindowAround(frames, k));
  return where;
}

// Moves every event from index `from` to the end by the same amount, so the gaps among them stay
// as recorded.
void Shift(std::vector<InputEvent>* events, std::size_t from, std::int64_t us) {
  for (std::size_t i = from; i < events->size(); ++i)
    SetTime(&(*events)[i], (*events)[i].TimeUs() + us);
}

// The slot selected when frame k begins.
int SlotAt(const Stream& s, const Frame& f) {
  // ABS_MT_SLOT is sent only when the slot changes, so the device's current value holds until the
  // first such event.
  int slot = s.device.Axis(ABS_MT_SLOT).value;
  for (std::size_t i = 0; i < f.begin; ++i) {
    if (s.events[i].type == EV_ABS && s.events[i].code == ABS_MT_SLOT) slot = s.events[i].value;
  }
  return slot;
}

// Puts two frames, a lift and a new touch, between frames k and k + 1 and delays the rest. With
// frame k at 1000 ms and a gap of 10 ms, the lift comes at 1010, the new touch at 1030, and the
// old frame k + 1 moves from 1010 to 1040.
AssertionResult Bounce(Stream* s, Injection* where) {
  const std::vector<Frame> frames = Frames(s->events);
  std::size_t k;
  if (!MiddleOfMotion(*s, frames, &k)) return AssertionFailure() << "no stretch of motion";
  // Frame times count from the first event while events carry absolute times, so the start has to
  // be added back.
  const std::int64_t startUs = s->events.front().TimeUs();
  const std::int64_t gap = frames[k + 1].timeUs - frames[k].timeUs;
  const std::int64_t liftUs = startUs + frames[k].timeUs + gap;
  const std::int64_t downUs = liftUs + 20000;
  const bool key = s->device.touchKey;
  std::vector<InputEvent> lift, down;
  switch (KindOf(s->device)) {
    case Kind::kSlots: {
      // The slot in force when frame k + 1 begins is the one frame k ended with, so this lifts the
      // contact that was reported last.
      const int slot = SlotAt(*s, frames[k + 1]);
      // One above the highest id in the whole stream, so that the new contact cannot be taken for
      // an earlier or later one: ids 5 and 6 give 7.
      int newId = 0;
      for (const InputEvent& e : s->events) {
        if (e.type == EV_ABS && e.code == ABS_MT_TRACKING_ID) newId = std::max(newId, e.value + 1);
      }
      // Neither frame carries a position. A slot keeps its last values, so the new contact appears
      // where the old one was lifted.
      lift = {At(liftUs, EV_ABS, ABS_MT_SLOT, slot), At(liftUs, EV_ABS, ABS_MT_TRACKING_ID, -1)};
      down = {At(downUs, EV_ABS, ABS_MT_SLOT, slot), At(downUs, EV_ABS, ABS_MT_TRACKING_ID, newId)};
      break;
    }
    case Kind::kReports:
      // A SYN_MT_REPORT with no data before it says that no contact is left.
      lift = {At(liftUs, EV_SYN, SYN_MT_REPORT, 0)};
      // The same contacts again, as the frame before the lift listed them.
      for (std::size_t i = frames[k].begin; i + 1 < frames[k].end; ++i) {
        // The loop stops before the frame's closing SYN_REPORT, which is added below, after
        // BTN_TOUCH.
        InputEvent e = s->events[i];
        SetTime(&e, downUs);
        down.push_back(e);
      }
      break;
    // Without multitouch events, BTN_TOUCH below is all there is to tell of the lift and the new
    // touch.
    case Kind::kSingle:
      break;
  }
  if (key) {
    lift.push_back(At(liftUs, EV_KEY, BTN_TOUCH, 0));
    down.push_back(At(downUs, EV_KEY, BTN_TOUCH, 1));
  }
  // SYN_REPORT must come last in each group, as it is what ends a frame.
  lift.push_back(At(liftUs, EV_SYN, SYN_REPORT, 0));
  down.push_back(At(downUs, EV_SYN, SYN_REPORT, 0));
  // Shift before inserting: the index belongs to the unedited vector, and the new events already
  // carry their final times. The shift is the 20 ms pause plus one gap, so the old frame k + 1
  // follows the new touch at the usual distance.
  Shift(&s->events, frames[k + 1].begin, downUs - liftUs + gap);
  lift.insert(lift.end(), down.begin(), down.end());
  s->events.insert(s->events.begin() + static_cast<std::ptrdiff_t>(frames[k + 1].begin),
                   lift.begin(), lift.end());
  *where = Around(s->events, k + 2);  // the new contact's frame, after the lift's
  return AssertionSuccess();
}

// Takes out frames firstMotion + 2, + 6, + 10 and so on; with the first motion at frame 10 these
// are 12, 16 and 20. A candidate stays if it or a neighbour is not plain motion. The windows come
// from the unedited frames, which is sound because the neighbours of a removed frame are never
// removed themselves.
AssertionResult EveryFourthMissing(Stream* s, Injection* where) {
  const std::vector<Frame> frames = Frames(s->events);
  // Over the whole motion: every fourth frame from the third moving one to the last but
  // two, where it moves too.
  std::size_t firstMotion = frames.size(), lastMotion = 0;
  for (std::size_t k = 0; k < frames.size(); ++k) {
    if (!Motion(*s, frames[k])) continue;
    firstMotion = std::min(firstMotion, k);
    lastMotion = k;
  }
  // This also catches a stream without motion, where firstMotion is still the frame count and
  // lastMotion is 0.
  if (firstMotion + 40 > lastMotion) return AssertionFailure() << "no long stretch of motion";
  std::vector<InputEvent> kept;
  where->windows.clear();
  for (std::size_t k = 0; k < frames.size(); ++k) {
    // The two range tests come first because they keep k - 1 and k + 1 inside the vector.
    const bool remove = k >= firstMotion + 2 && k + 2 <= lastMotion &&
                        (k - firstMotion - 2) % 4 == 0 && Motion(*s, frames[k]) &&
                        Motion(*s, frames[k - 1]) && Motion(*s, frames[k + 1]);
    if (remove) {
      if (where->windows.empty()) where->timeUs = frames[k].timeUs;
      where->windows.push_back(WindowAround(frames, k));
      continue;
    }
    // Only whole frames are copied, so events after the last SYN_REPORT are left out of the
    // result.
    kept.insert(kept.end(), s->events.begin() + static_cast<std::ptrdiff_t>(frames[k].begin),
                s->events.begin() + static_cast<std::ptrdiff_t>(frames[k].end));
  }
  if (where->windows.empty()) return AssertionFailure() << "nothing removed";
  s->events = std::move(kept);
  return AssertionSuccess();
}

// Walks back from the end to a frame that has a BTN_TOUCH event and in which a tracking id of -1
// comes before any nonzero BTN_TOUCH. Erasing that one event leaves BTN_TOUCH and SYN_REPORT in
// place, so the frame count stays the same and k still names the frame.
AssertionResult StuckContact(Stream* s, Injection* where) {
  const std::vector<Frame> frames = Frames(s->events);
  for (std::size_t k = frames.size(); k-- > 0;) {
    if (!Has(s->events, frames[k], EV_KEY, BTN_TOUCH)) continue;
    for (std::size_t i = frames[k].begin; i < frames[k].end; ++i) {
      const InputEvent& e = s->events[i];
      if (e.type == EV_KEY && e.code == BTN_TOUCH && e.value != 0) break;
      if (e.type == EV_ABS && e.code == ABS_MT_TRACKING_ID && e.value == -1) {
        s->events.erase(s->events.begin() + static_cast<std::ptrdiff_t>(i));
        *where = Around(s->events, k);
        return AssertionSuccess();
      }
    }
  }
  return AssertionFailure() << "no last lift with BTN_TOUCH 0";
}

// Follows the slots as the stream goes. When a contact starts while another slot holds one, it
// gets that slot's id: with id 5 in slot 0, a new id 6 in slot 1 becomes 5.
AssertionResult DuplicateId(Stream* s, Injection* where) {
  std::map<int, int> ids;  // slot → tracking id
  int slot = s->device.Axis(ABS_MT_SLOT).value;
  for (std::size_t i = 0; i < s->events.size(); ++i) {
    InputEvent& e = s->events[i];
    if (e.type != EV_ABS) continue;
    if (e.code == ABS_MT_SLOT) slot = e.value;
    if (e.code != ABS_MT_TRACKING_ID) continue;
    if (e.value >= 0) {
      for (const auto& [other, id] : ids) {
        // A negative id marks a slot whose contact has lifted. The contact's own slot is skipped,
        // as a second finger is needed.
        if (other == slot || id < 0) continue;
        e.value = id;
        *where = Around(s->events, FrameOf(Frames(s->events), i));
        return AssertionSuccess();
      }
    }
    ids[slot] = e.value;
  }
  return AssertionFailure() << "never two fingers down";
}

// Every selection of slot 1 is renumbered, not just the first, so that later events of that finger
// follow it. With a declared maximum of 9 the finger moves to slot 10, while the device
// description stays as it was.
AssertionResult SlotBeyond(Stream* s, Injection* where) {
  const int beyond = s->device.Axis(ABS_MT_SLOT).maximum + 1;
  std::size_t first = s->events.size();
  for (std::size_t i = 0; i < s->events.size(); ++i) {
    InputEvent& e = s->events[i];
    if (e.type == EV_ABS && e.code == ABS_MT_SLOT && e.value == 1) {
      e.value = beyond;
      first = std::min(first, i);
    }
  }
  if (first == s->events.size()) return AssertionFailure() << "slot 1 never used";
  *where = Around(s->events, FrameOf(Frames(s->events), first));
  return AssertionSuccess();
}

// One value of `code` from the middle on, set by `change`.
template <typename Change>
AssertionResult ChangeValue(Stream* s, int code, Injection* where, Change change) {
  // The callback should alter the value only: k is used again afterwards and relies on the frames
  // staying as they were.
  const std::vector<Frame> frames = Frames(s->events);
  std::size_t k, i;
  if (!FrameWith(*s, frames, code, &k, &i)) return AssertionFailure() << "no event of " << code;
  change(&s->events[i]);
  *where = Around(s->events, k);
  return AssertionSuccess();
}

AssertionResult MinorOverMajor(Stream* s, Injection* where) {
  const std::vector<Frame> frames = Frames(s->events);
  const int majorCode = MajorCode(s->device), minorCode = MinorCode(s->device);
  for (std::size_t k = frames.size() / 2; k < frames.size(); ++k) {
    InputEvent *major = nullptr, *minor = nullptr;
    for (std::size_t i = frames[k].begin; i < frames[k].end; ++i) {
      InputEvent& e = s->events[i];
      if (e.type == EV_ABS && e.code == majorCode && !major) major = &e;
      if (e.type == EV_ABS && e.code == minorCode && !minor) minor = &e;
    }
    if (!major || !minor) continue;
    const touchtool::AxisRange& minorAxis = s->device.Axis(minorCode);
    // Leaves room for a minor one larger that is still within its axis, so that only the relation
    // between the sizes is wrong. With a minor axis of 0 to 255, a major of 255 becomes 254 and
    // the minor 255; a major of 40 stays and the minor becomes 41.
    major->value = std::clamp(major->value, minorAxis.minimum, minorAxis.maximum - 1);
    minor->value = major->value + 1;
    *where = Around(s->events, k);
    return AssertionSuccess();
  }
  return AssertionFailure() << "no frame with both sizes";
}

AssertionResult Jump(Stream* s, Injection* where) {
  const std::vector<Frame> frames = Frames(s->events);
  std::size_t k;
  if (!MiddleOfMotion(*s, frames, &k)) return AssertionFailure() << "no stretch of motion";
  const touchtool::AxisRange& x = s->device.Axis(XCode(s->device));
  const int half = (x.maximum - x.minimum) / 2;
  for (std::size_t i = frames[k].begin; i < frames[k].end; ++i) {
    InputEvent& e = s->events[i];
    if (e.type != EV_ABS || e.code != XCode(s->device)) continue;
    // Goes down by half the axis, or up where that would leave the range, so the position stays
    // valid. On an axis of 0 to 3312 half is 1656: 2000 becomes 344 and 1000 becomes 2656. Only
    // the first X event of the frame is changed.
    e.value = e.value - half >= x.minimum ? e.value - half : e.value + half;
    break;
  }
  *where = Around(s->events, k);
  return AssertionSuccess();
}

AssertionResult TouchKeyTwo(Stream* s, Injection* where) {
  for (std::size_t i = 0; i < s->events.size(); ++i) {
    InputEvent& e = s->events[i];
    if (e.type == EV_KEY && e.code == BTN_TOUCH && e.value == 1) {
      // The kernel uses 2 for a key's autorepeat; a press is 1 and a release 0.
      e.value = 2;
      *where = Around(s->events, FrameOf(Frames(s->events), i));
      return AssertionSuccess();
    }
  }
  return AssertionFailure() << "no BTN_TOUCH 1";
}

}  // namespace

// The time is on the events' own clock, so a caller that starts from a Frame's time must add the
// stream's first time to it.
InputEvent At(std::int64_t us, int type, int code, int value) {
  InputEvent e;
  e.sec = us / 1000000;
  e.usec = us % 1000000;
  e.type = static_cast<std::uint16_t>(type);
  e.code = static_cast<std::uint16_t>(code);
  e.value = value;
  return e;
}

// Both ends belong to the window. The time counts from the stream's first event, as Frame::timeUs
// does, and without windows the answer is false.
bool Injection::Holds(std::int64_t us) const {
  return std::any_of(windows.begin(), windows.end(),
                     [&](const Window& w) { return us >= w.earliestUs && us <= w.latestUs; });
}

std::vector<std::string> RecordingFiles(bool yaml) {
  std::vector<std::string> files;
  std::error_code ec;
  // With the error code, a directory that cannot be opened gives an empty list instead of an
  // exception, so callers should check how many files they got.
  for (const auto& entry : fs::directory_iterator(testing_support::RecordingsDir(), ec)) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".events" || ext == ".evemu" || (yaml && ext == ".yml"))
      files.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified; sorting makes runs repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

AssertionResult Load(const std::string& file, Stream* stream) {
  const std::string path = testing_support::RecordingPath(file);
  if (AssertionResult exists = testing_support::InputExists(path); !exists) return exists;
  std::string desc;
  if (fs::path(file).extension() == ".events") {
    // The name is cut at its first dot, so several recordings can share a description:
    // panel.two.events uses panel.desc.
    desc = testing_support::RecordingPath(file.substr(0, file.find('.')) + ".desc");
  }
  touchtool::Recording recording;
  std::string error;
  if (!touchtool::OpenRecording(path, desc, -1, &recording, &error)) {
    return AssertionFailure() << error;
  }
  stream->device = recording.device;
  // Makes a Stream reusable. After a read error it holds the events read up to there.
  stream->events.clear();
  InputEvent e;
  for (;;) {
    const touchtool::ReadStatus status = recording.events->Next(&e, &error);
    if (status == touchtool::ReadStatus::kEnd) break;
    if (status == touchtool::ReadStatus::kError) return AssertionFailure() << error;
    stream->events.push_back(e);
  }
  // Other code here takes the first event's time without asking, so an empty stream counts as a
  // failure.
  if (stream->events.empty()) return AssertionFailure() << path << ": no events";
  return AssertionSuccess();
}

touchtool::CheckReport RunChecks(const Stream& stream, touchtool::CheckOptions options) {
  touchtool::DriverChecks checks(stream.device, options);
  for (const InputEvent& e : stream.events) checks.OnEvent(e);
  // The end has to be signalled before the report is taken.
  checks.OnEnd();
  return checks.report();
}

// The reference points into `report`, which must outlive its use. For an unknown name a static
// empty result is returned, so the caller still gets a valid reference after the failure is
// recorded.
const touchtool::CheckResult& Result(const touchtool::CheckReport& report,
                                     const std::string& name) {
  for (const touchtool::CheckResult& r : report.checks) {
    if (r.name == name) return r;
  }
  ADD_FAILURE() << "no check named " << name;
  static const touchtool::CheckResult kNone;
  return kNone;
}

// A frame takes the time of its SYN_REPORT, less that of the first event. If events 0 to 3 end
// with a SYN_REPORT, the frame is {0, 4} and the next begins at 4. SYN_MT_REPORT does not end a
// frame, and trailing events without a SYN_REPORT belong to none.
std::vector<Frame> Frames(const std::vector<InputEvent>& events) {
  std::vector<Frame> frames;
  if (events.empty()) return frames;
  const std::int64_t startUs = events.front().TimeUs();
  std::size_t begin = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].type == EV_SYN && events[i].code == SYN_REPORT) {
      frames.push_back({begin, i + 1, events[i].TimeUs() - startUs});
      begin = i + 1;
    }
  }
  return frames;
}

const char* FaultName(Fault fault) {
  switch (fault) {
    case Fault::kDuplicateId:
      return "duplicate id";
    case Fault::kBounce:
      return "bounce";
    case Fault::kDroppedReport:
      return "dropped report";
    case Fault::kEveryFourthMissing:
      return "every fourth report missing";
    case Fault::kStuckContact:
      return "stuck contact";
    case Fault::kSlotBeyond:
      return "slot beyond the declared ones";
    case Fault::kSizeOutOfRange:
      return "size out of range";
    case Fault::kSizeZero:
      return "size zero";
    case Fault::kMinorOverMajor:
      return "minor over major";
    case Fault::kPositionOutOfRange:
      return "position out of range";
    case Fault::kJump:
      return "jump";
    case Fault::kTouchKeyTwo:
      return "BTN_TOUCH 2";
    case Fault::kTimeBackwards:
      return "time backwards";
  }
  return "?";
}

// Every failure is returned before the stream is altered, so a recording without a place for the
// fault stays as it was. Use `where` only after success.
AssertionResult Inject(Fault fault, Stream* s, Injection* where) {
  if (s->events.empty()) return AssertionFailure() << "no events";
  switch (fault) {
    case Fault::kDuplicateId:
      return DuplicateId(s, where);
    case Fault::kBounce:
      return Bounce(s, where);
    case Fault::kDroppedReport: {
      const std::vector<Frame> frames = Frames(s->events);
      std::size_t k;
      if (!MiddleOfMotion(*s, frames, &k)) return AssertionFailure() << "no stretch of motion";
      // Copying the frame's first event gives the marker that event's time. It is not a
      // SYN_REPORT, so it joins frame k and the frame numbers do not change.
      InputEvent dropped = s->events[frames[k].begin];
      dropped.type = EV_SYN;
      dropped.code = SYN_DROPPED;
      dropped.value = 0;
      s->events.insert(s->events.begin() + static_cast<std::ptrdiff_t>(frames[k].begin), dropped);
      *where = Around(s->events, k);
      return AssertionSuccess();
    }
    case Fault::kEveryFourthMissing:
      return EveryFourthMissing(s, where);
    case Fault::kStuckContact:
      return StuckContact(s, where);
    case Fault::kSlotBeyond:
      return SlotBeyond(s, where);
    case Fault::kSizeOutOfRange: {
      const int code = MajorCode(s->device);
      const int maximum = s->device.Axis(code).maximum;
      return ChangeValue(s, code, where, [&](InputEvent* e) { e->value = maximum + 1; });
    }
    case Fault::kSizeZero:
      return ChangeValue(s, MajorCode(s->device), where, [](InputEvent* e) { e->value = 0; });
    case Fault::kMinorOverMajor:
      return MinorOverMajor(s, where);
    case Fault::kPositionOutOfRange: {
      const int code = XCode(s->device);
      const int maximum = s->device.Axis(code).maximum;
      return ChangeValue(s, code, where, [&](InputEvent* e) { e->value = maximum + 10; });
    }
    case Fault::kJump:
      return Jump(s, where);
    case Fault::kTouchKeyTwo:
      return TouchKeyTwo(s, where);
    case Fault::kTimeBackwards: {
      const std::vector<Frame> frames = Frames(s->events);
      std::size_t k;
      if (!MiddleOfMotion(*s, frames, &k)) return AssertionFailure() << "no stretch of motion";
      // MiddleOfMotion gives k of at least 1, so k - 1 exists. With the frame before at 100 ms,
      // frame k moves to 95 ms; the frames after it keep their times.
      const std::int64_t earlier = s->events.front().TimeUs() + frames[k - 1].timeUs - 5000;
      for (std::size_t i = frames[k].begin; i < frames[k].end; ++i) SetTime(&s->events[i], earlier);
      *where = Around(s->events, k);
      return AssertionSuccess();
    }
  }
  return AssertionFailure() << "unknown fault";
}

Stream SingleTouch(const Stream& stream) {
  Stream single;
  single.device = stream.device;
  // The multitouch codes run from ABS_MT_SLOT to the end of the axis range. Both the axis data and
  // the declared bit are cleared, so that KindOf sees a single-touch device.
  for (int code = ABS_MT_SLOT; code < touchtool::kAxisCount; ++code) {
    single.device.axes[static_cast<std::size_t>(code)] = touchtool::AxisRange{};
    single.device.codes[EV_ABS].reset(static_cast<std::size_t>(code));
  }
  for (const InputEvent& e : stream.events) {
    if (e.type == EV_ABS && e.code >= ABS_MT_SLOT) continue;
    // SYN_REPORT stays, so the frames remain even where nothing else is left in them. ABS_X and
    // ABS_Y are not made up from the contacts: they appear only if they were recorded.
    if (e.type == EV_SYN && e.code == SYN_MT_REPORT) continue;
    single.events.push_back(e);
  }
  return single;
}

}  // namespace check_fixtures
