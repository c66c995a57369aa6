// The driver checks on streams written for the multitouch protocol's corners: each
// fault a real device shows (or a correct stream that looks like one) gives its verdict,
// and the same stream without it passes every check.
#include <gtest/gtest.h>
#include <linux/input.h>

#include <functional>
#include <string>
#include <vector>

#include "tools/touch/check_fixture_support.h"
#include "tools/touch/checks/check_registry.h"
#include "tools/touch/checks/check_report.h"

namespace touchtool {
namespace {

// A touch screen as the kernel describes a good one: protocol B with 5 slots, 10 units
// per millimetre, a fuzz of 8 on the positions, sizes, orientation, BTN_TOUCH and the
// finger-count tools.
DeviceInfo GoodScreen(bool slots = true) {
  DeviceInfo d;
  d.name = "good screen";
  d.bus = BUS_I2C;
  d.properties.set(INPUT_PROP_DIRECT);
  // Sets the range and the EV_ABS bit together, so the two stay in step for each axis declared
  // here. Cases that want them to differ change one of them afterwards.
  const auto axis = [&](int code, int minimum, int maximum, int resolution, int fuzz) {
    AxisRange& a = d.axes[static_cast<std::size_t>(code)];
    a = AxisRange{true, minimum, maximum, 0, fuzz, 0, resolution};
    d.codes[EV_ABS].set(static_cast<std::size_t>(code));
  };
  // At 10 units per millimetre, 4000 by 3000 units is a surface of 400 by 300 mm. A drag step of
  // 30 units is therefore 3 mm, well above the fuzz of 8 units.
  axis(ABS_X, 0, 3999, 10, 8);
  axis(ABS_Y, 0, 2999, 10, 8);
  axis(ABS_MT_POSITION_X, 0, 3999, 10, 8);
  axis(ABS_MT_POSITION_Y, 0, 2999, 10, 8);
  axis(ABS_MT_TOUCH_MAJOR, 0, 255, 0, 0);
  axis(ABS_MT_TOUCH_MINOR, 0, 255, 0, 0);
  axis(ABS_MT_ORIENTATION, -16384, 16384, 0, 0);
  // Without the slot and tracking id axes the device still declares MT positions, which is how a
  // protocol A screen looks. The fault table passes !protocolA here, so the description matches
  // what the stream sends.
  if (slots) {
    axis(ABS_MT_SLOT, 0, 4, 0, 0);
    axis(ABS_MT_TRACKING_ID, 0, 65535, 0, 0);
  }
  d.codes[EV_SYN].set(SYN_REPORT).set(SYN_MT_REPORT);
  for (int key : {BTN_TOUCH, BTN_TOOL_FINGER, BTN_TOOL_DOUBLETAP, BTN_TOOL_TRIPLETAP}) {
    d.codes[EV_KEY].set(static_cast<std::size_t>(key));
  }
  // A field apart from the BTN_TOUCH bit set above. A case that takes the touch key away has to
  // clear both.
  d.touchKey = true;
  return d;
}

// Also the payload of a queued operation, where its fields mean different things: Down gives the
// real values, Move uses x and y as distances to add, and Up uses only the slot.
struct Finger {
  int slot;
  std::int32_t id;
  std::int32_t x, y;
  bool sized = true;  // sends TOUCH_MAJOR and MINOR when it goes down
};

// Writes what a protocol B driver sends: per report the slots whose values changed
// (the kernel leaves out unchanged ones), BTN_TOUCH and the finger-count tools when the
// count changes, SYN_REPORT; every event one line of a file, from line 1.
class Stream {
 public:
  explicit Stream(bool protocolA = false) : protocolA_(protocolA) {}

  // Down, Move and Up only queue their change; nothing reaches the events until Report, which
  // applies the queue in call order. An Up followed by a Down of the same slot within one report
  // is therefore a finger replaced with no report between.
  void Down(const Finger& f) { pending_.push_back({f, kDown}); }
  void Move(int slot, std::int32_t dx, std::int32_t dy) {
    pending_.push_back({{slot, 0, dx, dy}, kMove});
  }
  void Up(int slot) { pending_.push_back({{slot, -1, 0, 0}, kUp}); }
  // Writes at once with the current time, so raw events come before everything queued for the same
  // report. They don't change down_, touchKey_ or tools_: after a raw tracking id the stream still
  // moves and lifts the finger it knew.
  void Raw(int type, int code, std::int32_t value) { Add(type, code, value); }
  // Holds for all later reports until the next call; there is no return to following the fingers.
  // The key event itself is written by the next Report, and only if the value differs from the
  // last one sent.
  void TouchKey(bool down) { touchKeyOverride_ = down ? 1 : 0; }
  // Ends the report `us` after the last one.
  void Report(std::int64_t us = 8000);
  // Adds to the time already added by the last Report, so Report() and then Wait(8000) put the
  // next event 16 ms after that report.
  void Wait(std::int64_t us) { us_ += us; }
  const std::vector<InputEvent>& events() const { return events_; }
  // `from` is an index while the result is a line, one more than the index. Passing a found line
  // as `from` thus starts the search at the event after it. 0 means not found, which no event can
  // have as its line.
  std::int64_t LineOf(int type, int code, std::int32_t value, std::size_t from = 0) const {
    for (std::size_t i = from; i < events_.size(); ++i) {
      const InputEvent& e = events_[i];
      if (e.type == type && e.code == code && e.value == value) return e.line;
    }
    return 0;
  }

 private:
  enum Op { kDown, kMove, kUp };
  struct Pending {
    Finger f;
    Op op;
  };
  void Add(int type, int code, std::int32_t value) {
    InputEvent e = check_fixtures::At(us_, type, code, value);
    e.line = static_cast<std::int64_t>(events_.size()) + 1;
    events_.push_back(e);
  }
  // The pointer is into down_, so it is good only until a finger is added or removed. For a slot
  // with no finger the result is null, and Report then drops the move or lift.
  Finger* Find(int slot) {
    for (Finger& f : down_) {
      if (f.slot == slot) return &f;
    }
    return nullptr;
  }

  bool protocolA_;
  std::vector<Pending> pending_;
  std::vector<Finger> down_;
  std::vector<InputEvent> events_;
  // -1 lets BTN_TOUCH follow the fingers; 0 and 1 force it up or down.
  int touchKeyOverride_ = -1;
  bool touchKey_ = false;
  // The finger count last announced by the tool keys, capped at 3; Report compares against it to
  // send keys only on a change.
  int tools_ = 0;
  // The time stamped on the events now being written, in microseconds. It moves only in Report and
  // Wait, so the events of one report share one time.
  std::int64_t us_ = 3000000;
};

// Writes in a fixed order: queued changes, the whole finger list for protocol A, BTN_TOUCH, tool
// keys, SYN_REPORT. `us` is added to the clock last, so it sets the distance to the next report:
// Report(40000) leaves 40 ms after the one it writes.
void Stream::Report(std::int64_t us) {
  for (const Pending& p : pending_) {
    if (p.op == kDown) {
      down_.push_back(p.f);
      if (!protocolA_) {
        Add(EV_ABS, ABS_MT_SLOT, p.f.slot);
        Add(EV_ABS, ABS_MT_TRACKING_ID, p.f.id);
        Add(EV_ABS, ABS_MT_POSITION_X, p.f.x);
        Add(EV_ABS, ABS_MT_POSITION_Y, p.f.y);
        if (p.f.sized) Add(EV_ABS, ABS_MT_TOUCH_MAJOR, 30), Add(EV_ABS, ABS_MT_TOUCH_MINOR, 20);
      }
    } else if (Finger* f = Find(p.f.slot); f && p.op == kMove) {
      f->x += p.f.x;
      f->y += p.f.y;
      if (!protocolA_) {
        Add(EV_ABS, ABS_MT_SLOT, f->slot);
        if (p.f.x != 0) Add(EV_ABS, ABS_MT_POSITION_X, f->x);
        if (p.f.y != 0) Add(EV_ABS, ABS_MT_POSITION_Y, f->y);
      }
    } else if (f && p.op == kUp) {
      if (!protocolA_) Add(EV_ABS, ABS_MT_SLOT, f->slot), Add(EV_ABS, ABS_MT_TRACKING_ID, -1);
      // The pointer difference is the finger's index. The erase shifts the fingers behind it, so f
      // must not be used after this.
      down_.erase(down_.begin() + (f - down_.data()));
    }
  }
  pending_.clear();
  if (protocolA_) {
    // Protocol A keeps no contacts between reports, so each report repeats all fingers, moved or
    // not, each closed by SYN_MT_REPORT. Slots and ids are never sent; here the slot is only a
    // handle for Move and Up.
    for (const Finger& f : down_) {
      Add(EV_ABS, ABS_MT_POSITION_X, f.x);
      Add(EV_ABS, ABS_MT_POSITION_Y, f.y);
      Add(EV_ABS, ABS_MT_TOUCH_MAJOR, 30);
      Add(EV_ABS, ABS_MT_TOUCH_MINOR, 20);
      Add(EV_SYN, SYN_MT_REPORT, 0);
    }
    // A lone SYN_MT_REPORT is how protocol A says that no finger is left.
    if (down_.empty()) Add(EV_SYN, SYN_MT_REPORT, 0);
  }
  // A forced value wins over the fingers, which is how the cases make the key disagree with the
  // contacts.
  const bool key = touchKeyOverride_ >= 0 ? touchKeyOverride_ == 1 : !down_.empty();
  // Sent only on a change, as the kernel drops a key event that repeats the current state. A
  // forced 0 kept through the lift therefore gives one BTN_TOUCH 0, not two.
  if (key != touchKey_) Add(EV_KEY, BTN_TOUCH, key ? 1 : 0);
  touchKey_ = key;
  const int tools = std::min<int>(static_cast<int>(down_.size()), 3);
  if (tools != tools_) {
    if (tools_ > 0) Add(EV_KEY, BTN_TOOL_FINGER + tools_ - 1, 0);
    if (tools > 0) Add(EV_KEY, BTN_TOOL_FINGER + tools - 1, 1);
    tools_ = tools;
  }
  Add(EV_SYN, SYN_REPORT, 0);
  us_ += us;
}

// Two fingers put down together, moved 30 units a report for 40 reports at 125 Hz,
// lifted together: what every case starts from.
void TwoFingerDrag(Stream* s, int reports = 40) {
  // On return both fingers are still down in slots 0 and 1, and the caller has to lift them. After
  // 40 steps of (30, 20) they are at (2200, 1800) and (3200, 1800), inside the 3999 by 2999 range,
  // so the drag itself breaks no axis limit.
  s->Down({0, 100, 1000, 1000});
  s->Down({1, 101, 2000, 1000});
  s->Report();
  for (int i = 0; i < reports; ++i) {
    s->Move(0, 30, 20);
    s->Move(1, 30, 20);
    s->Report();
  }
}

// Both contacts end in one report, and unless the key is forced BTN_TOUCH goes to 0 in that same
// report.
void LiftBoth(Stream* s) {
  s->Up(0);
  s->Up(1);
  s->Report();
}

CheckReport Check(const DeviceInfo& device, const Stream& s, CheckOptions options = {}) {
  return check_fixtures::RunChecks({device, s.events()}, options);
}

// Lists failures and warnings in the report's order, each followed by a space, so expected strings
// end in a space too. An empty string means that no check failed or warned; checks that don't
// apply are left out like passes.
std::string Failing(const CheckReport& report) {
  std::string names;
  for (const CheckResult& r : report.checks) {
    if (r.verdict == Verdict::kFail || r.verdict == Verdict::kWarn) {
      names += r.name + "=" + VerdictName(r.verdict) + " ";
    }
  }
  return names;
}

struct FaultCase {
  const char* what;
  bool protocolA;
  // Writes the stream: `fault` false for the stream without the fault.
  std::function<void(Stream*, bool fault)> write;
  // The name of the check whose verdict on the faulty stream is compared.
  const char* check;
  // kPass marks a correct stream that merely looks faulty. The test then also requires that no
  // other check fails or warns on it.
  Verdict verdict;  // with the fault
  // Where the fault's first occurrence is: the line of the event (0: not asked).
  std::function<std::int64_t(const Stream&)> line;
};

const FaultCase kFaultCases[] = {
    {"a resting finger next to a moving one on a 125 Hz device", false,
     [](Stream* s, bool fault) {
       TwoFingerDrag(s, 30);
       s->Up(1);
       s->Report();
       // One finger rests: it drifts within the fuzz, every 40 ms, for 1.6 s; the
       // kernel sends a report only when a value changes.
       for (int i = 0; i < 40 && fault; ++i) {
         // Even steps go back 3 units and odd ones forward 3, so X swings between 1897 and 1900.
         // That is less than the fuzz of 8, and the reports come at five times the device's 8 ms
         // period.
         s->Move(0, i % 2 ? 3 : -3, 0);
         s->Report(40000);
       }
       s->Up(0);
       s->Report();
     },
     "report-rate", Verdict::kPass, nullptr},
    {"the same resting finger and report-gaps", false,
     [](Stream* s, bool fault) {
       TwoFingerDrag(s, 30);
       for (int i = 0; i < 40 && fault; ++i) {
         // Unlike the case above, the second finger is still down here and sends nothing, as its
         // values don't change.
         s->Move(0, i % 2 ? 3 : -3, 0);
         s->Report(40000);
       }
       LiftBoth(s);
     },
     "report-gaps", Verdict::kPass, nullptr},
    {"every fourth report lost while two fingers move fast", false,
     [](Stream* s, bool fault) {
       s->Down({0, 100, 500, 500});
       s->Down({1, 101, 900, 500});
       s->Report();
       for (int i = 0; i < 60; ++i) {
         s->Move(0, 30, 20);
         s->Move(1, 30, 20);
         // 15 of the 60 reports are lost, at i = 3, 7, 11 and so on. Their moves stay queued and
         // go out with the next report, so positions still catch up; what shows is a gap of 16 ms,
         // two periods, while both fingers move.
         if (!fault || i % 4 != 3) {
           s->Report();
         } else {
           s->Wait(8000);  // the sensor's report that never came
         }
       }
       LiftBoth(s);
     },
     "report-gaps", Verdict::kFail, nullptr},
    // A passing case passes every check: neither stuck-contacts nor btn-touch counts this.
    {"BTN_TOUCH lifted one report before the tracking ids", false,
     [](Stream* s, bool fault) {
       TwoFingerDrag(s);
       if (fault) {
         // Takes effect in the report written below, which also moves a finger. The lift then
         // sends no BTN_TOUCH, since the key is already 0: the two disagree for exactly one
         // report.
         s->TouchKey(false);
         s->Move(0, 5, 0);
         s->Report();
       }
       LiftBoth(s);
     },
     "btn-touch", Verdict::kPass, nullptr},
    {"BTN_TOUCH 0 for 20 reports while two contacts stay down", false,
     [](Stream* s, bool fault) {
       TwoFingerDrag(s);
       // The forced 0 lasts through the 20 moves, 160 ms, with both contacts down. The first
       // BTN_TOUCH 0 of the stream is thus where the fault begins, which is the line asked for
       // below.
       if (fault) s->TouchKey(false);
       for (int i = 0; i < 20; ++i) {
         s->Move(0, 9, 0);
         s->Report();
       }
       LiftBoth(s);
     },
     "stuck-contacts", Verdict::kFail,
     [](const Stream& s) { return s.LineOf(EV_KEY, BTN_TOUCH, 0); }},
    {"BTN_TOUCH 1 for 20 reports after the last lift", false,
     [](Stream* s, bool fault) {
       TwoFingerDrag(s);
       // Forced before the lift, so the lifting report sends no BTN_TOUCH 0. The 20 reports after
       // it hold nothing but SYN_REPORT.
       if (fault) s->TouchKey(true);
       LiftBoth(s);
       for (int i = 0; i < 20 && fault; ++i) s->Report();
       // Ends the fault with BTN_TOUCH 0. In the stream without it the key is 0 already, and the
       // report below is a bare SYN_REPORT.
       s->TouchKey(false);
       s->Report();
     },
     "btn-touch", Verdict::kFail, nullptr},
    {"a first frame without a size (the slot never had one)", false,
     [](Stream* s, bool fault) {
       s->Down({0, 100, 1000, 1000, !fault});
       s->Report();
       for (int i = 0; i < 20; ++i) {
         s->Move(0, 30, 0);
         // Written before the queued move's own ABS_MT_SLOT, yet it reaches the right contact,
         // because slot 0 has been the current slot since the finger went down.
         if (i == 0) s->Raw(EV_ABS, ABS_MT_TOUCH_MAJOR, 30), s->Raw(EV_ABS, ABS_MT_TOUCH_MINOR, 20);
         s->Report();
       }
       s->Up(0);
       s->Report();
     },
     "size-zero", Verdict::kPass, nullptr},
    {"a size of 0 sent later", false,
     [](Stream* s, bool fault) {
       TwoFingerDrag(s, 10);
       s->Raw(EV_ABS, ABS_MT_SLOT, 1);
       // Goes to slot 1, selected just above. The good stream sends 31 rather than the 30 already
       // held there, so that it too carries a real change.
       s->Raw(EV_ABS, ABS_MT_TOUCH_MAJOR, fault ? 0 : 31);
       s->Report();
       LiftBoth(s);
     },
     "size-zero", Verdict::kFail,
     [](const Stream& s) {
       // The report that carries it.
       return s.LineOf(EV_SYN, SYN_REPORT, 0,
                       static_cast<std::size_t>(s.LineOf(EV_ABS, ABS_MT_TOUCH_MAJOR, 0)));
     }},
    {"protocol A: all fingers lifted unreported in a 1.2 s pause, three new ones far away", true,
     [](Stream* s, bool fault) {
       s->Down({0, -1, 500, 500});
       s->Down({1, -1, 900, 500});
       s->Report();
       for (int i = 0; i < 30; ++i) {
         s->Move(0, 20, 10);
         s->Move(1, 20, 10);
         s->Report();
       }
       if (fault) {
         // Comes on top of the 8 ms the last report added, so the next one is 1.208 s later.
         s->Wait(1200000);
         // The lifts and the new fingers share one report, so no report without fingers is ever
         // written. The lifts must be queued first, since the new fingers take the same slots.
         s->Up(0);
         s->Up(1);
         // The old finger 0 was last at (1100, 800), so matching it with this one would look like
         // a jump of 240 mm across.
         s->Down({0, -1, 3500, 2800});
         s->Down({1, -1, 3000, 2800});
         s->Down({2, -1, 3800, 2500});
         s->Report();
         for (int i = 0; i < 10; ++i) {
           s->Move(0, -20, -10);
           s->Move(1, -20, -10);
           s->Move(2, -20, -10);
           s->Report();
         }
       }
       s->Up(0);
       s->Up(1);
       // In the stream without the fault slot 2 has no finger, and this lift is dropped.
       s->Up(2);
       s->Report();
     },
     "position-jumps", Verdict::kPass, nullptr},
    {"an orientation of 49152 against -16384..16384", false,
     [](Stream* s, bool fault) {
       TwoFingerDrag(s, 10);
       s->Raw(EV_ABS, ABS_MT_SLOT, 1);
       // The good value is the declared maximum itself, which checks that the limits belong to the
       // range.
       s->Raw(EV_ABS, ABS_MT_ORIENTATION, fault ? 49152 : 16384);
       s->Report();
       LiftBoth(s);
     },
     "axis-range", Verdict::kFail,
     [](const Stream& s) { return s.LineOf(EV_ABS, ABS_MT_ORIENTATION, 49152); }},
    {"a slot's tracking id replaced without -1 between", false,
     [](Stream* s, bool fault) {
       TwoFingerDrag(s, 10);
       if (fault) {
         // The contact in slot 0 has id 100 and X 1300 at this point. Id 250 takes over the slot
         // at X 3500 with no -1 before it; the stream's own lift later ends whichever contact the
         // slot holds.
         s->Raw(EV_ABS, ABS_MT_SLOT, 0);
         s->Raw(EV_ABS, ABS_MT_TRACKING_ID, 250);
         s->Raw(EV_ABS, ABS_MT_POSITION_X, 3500);
         s->Report();
       }
       LiftBoth(s);
     },
     "tracking-id-change", Verdict::kFail,
     [](const Stream& s) { return s.LineOf(EV_ABS, ABS_MT_TRACKING_ID, 250); }},
    {"BTN_TOOL_DOUBLETAP held while one finger is down", false,
     [](Stream* s, bool fault) {
       TwoFingerDrag(s, 10);
       s->Up(1);
       s->Report();
       // Raw keys leave the stream's own finger count at 1, so the five reports that follow don't
       // put the tools right again.
       if (fault) s->Raw(EV_KEY, BTN_TOOL_FINGER, 0), s->Raw(EV_KEY, BTN_TOOL_DOUBLETAP, 1);
       for (int i = 0; i < 5; ++i) {
         s->Move(0, 30, 0);
         s->Report();
       }
       s->Up(0);
       s->Report();
     },
     "device-properties", Verdict::kFail, nullptr},
};

TEST(ProtocolFaults, EachFaultGivesItsVerdictAndTheStreamWithoutItPassesEveryCheck) {
  for (const FaultCase& c : kFaultCases) {
    SCOPED_TRACE(c.what);
    const DeviceInfo device = GoodScreen(!c.protocolA);
    Stream clean(c.protocolA);
    c.write(&clean, false);
    const CheckReport good = Check(device, clean);
    // A check missing from the report would also be missing from Failing, and the empty string
    // below would then prove nothing.
    ASSERT_EQ(good.checks.size(), CheckRegistry().size());
    EXPECT_EQ(Failing(good), "") << ChecksTable(good);
    EXPECT_EQ(ChecksExitCode(good), 0);

    Stream faulty(c.protocolA);
    c.write(&faulty, true);
    const CheckReport bad = Check(device, faulty);
    const CheckResult& r = check_fixtures::Result(bad, c.check);
    EXPECT_EQ(r.verdict, c.verdict) << ChecksTable(bad);
    // It isn't enough that the named check passes: the look-alike stream must not upset another
    // check either.
    if (c.verdict == Verdict::kPass) {
      EXPECT_EQ(Failing(bad), "") << ChecksTable(bad);
    }
    // Empty when the case gives nullptr. The occurrence has to exist before its line can be read,
    // hence the ASSERT.
    if (c.line) {
      ASSERT_TRUE(r.first) << ChecksTable(bad);
      EXPECT_EQ(r.first->at.line, c.line(faulty)) << ChecksTable(bad);
    }
  }
}

// The resting finger neither lowers the rate nor makes gaps: the rate is the device's.
TEST(ProtocolFaults, ReportRateAndGapsShareTheDevicesPeriod) {
  Stream s;
  TwoFingerDrag(&s, 30);
  // Of the 71 gaps between reports, 31 are 8 ms and 40 are 40 ms. A median over all of them would
  // be 40 ms, or 25 Hz, so the 8 ms and 125 Hz expected below need the resting stretch left out.
  for (int i = 0; i < 40; ++i) {
    s.Move(0, i % 2 ? 3 : -3, 0);
    s.Report(40000);
  }
  LiftBoth(&s);
  const CheckReport report = Check(GoodScreen(), s);
  const CheckResult& rate = check_fixtures::Result(report, "report-rate");
  ASSERT_TRUE(rate.figure);
  EXPECT_NEAR(*rate.figure, 125, 0.5);
  const CheckResult& gaps = check_fixtures::Result(report, "report-gaps");
  EXPECT_NE(gaps.note.find("median 8 ms"), std::string::npos) << gaps.note;
  EXPECT_NE(rate.note.find("median 8 ms"), std::string::npos) << rate.note;
  // At a period of 8 ms, 1.75 periods is 14 ms.
  EXPECT_NE(gaps.figureText.find("1.75 periods"), std::string::npos) << gaps.figureText;
  // Below a minimum above the device's rate, it fails.
  CheckOptions faster;
  faster.thresholds.minRateHz = 200;
  EXPECT_EQ(check_fixtures::Result(Check(GoodScreen(), s, faster), "report-rate").verdict,
            Verdict::kFail);
}

// The criterion that made a contact stuck is named, and each contact counts once.
TEST(ProtocolFaults, StuckContactsNameTheirCriterionAndCountOnce) {
  Stream s;
  TwoFingerDrag(&s);
  s.TouchKey(false);
  for (int i = 0; i < 20; ++i) {
    s.Move(0, 9, 0);
    s.Report();
  }
  // Lifted with BTN_TOUCH still forced to 0, so this contact ends properly and is stuck only by
  // the key's state.
  s.Up(1);
  s.Report();  // slot 0 stays down to the end
  const CheckReport report = Check(GoodScreen(), s);
  const CheckResult& stuck = check_fixtures::Result(report, "stuck-contacts");
  // Slot 0 has two faults, down while the key was 0 and never lifted, but is counted once: two
  // contacts give 2, not 3.
  EXPECT_EQ(stuck.occurrences, 2u) << ChecksTable(report);
  EXPECT_NE(stuck.note.find("2 down while BTN_TOUCH was 0"), std::string::npos) << stuck.note;
  EXPECT_EQ(check_fixtures::Result(report, "btn-touch").verdict, Verdict::kPass);
}

// Events after the last SYN_REPORT: said so, and not a contact.
TEST(ProtocolFaults, ACutLastReportIsSaidAndMakesNoContact) {
  Stream s;
  TwoFingerDrag(&s, 10);
  LiftBoth(&s);
  // Raw events with no Report after them: the 3 events stay behind the last SYN_REPORT. Id 400
  // must not become a third contact next to the two of the drag.
  s.Raw(EV_ABS, ABS_MT_SLOT, 0);
  s.Raw(EV_ABS, ABS_MT_TRACKING_ID, 400);
  s.Raw(EV_ABS, ABS_MT_POSITION_X, 10);
  const CheckReport report = Check(GoodScreen(), s);
  EXPECT_EQ(report.eventsAfterLastReport, 3u);
  EXPECT_EQ(report.contacts, 2u);
  EXPECT_EQ(Failing(report), "") << ChecksTable(report);
  EXPECT_NE(ChecksTable(report).find("the recording ends inside a report: its last 3 events"),
            std::string::npos);
  EXPECT_NE(ChecksJson(report).find("\"cut\": true"), std::string::npos);

  // A contact down where the recording is cut was cut off, not stuck.
  Stream held;
  TwoFingerDrag(&held, 10);
  // One event after the last SYN_REPORT is enough to make the recording a cut one, here with both
  // fingers still down.
  held.Raw(EV_ABS, ABS_MT_SLOT, 0);
  const CheckReport cut = Check(GoodScreen(), held);
  EXPECT_EQ(check_fixtures::Result(cut, "stuck-contacts").verdict, Verdict::kPass);
}

// What is no touch device is refused with the reason; a touchpad is told apart.
TEST(ProtocolFaults, DeviceKindsAreToldApart) {
  struct Case {
    const char* what;
    std::function<void(DeviceInfo*)> change;
    const char* kind;  // null: refused
    const char* why;
  };
  const Case cases[] = {
      {"a touch screen", [](DeviceInfo*) {}, "touch screen", ""},
      {"a keyboard whose misc axes run into the MT codes",
       [](DeviceInfo* d) {
         *d = DeviceInfo{};
         // Declares each axis from ABS_MISC up, so ABS_MT_SLOT is there but so is the code just
         // below it. That neighbour is what gives the keyboard away, and the refusal names it.
         for (int code = ABS_MISC; code < kAxisCount; ++code) {
           d->axes[static_cast<std::size_t>(code)] = AxisRange{true, 0, 255, 0, 0, 0, 0};
           d->codes[EV_ABS].set(static_cast<std::size_t>(code));
         }
         d->codes[EV_KEY].set(KEY_A);
       },
       nullptr, "ABS_MT_SLOT-1"},
      {"MT positions without any touch key, not direct",
       [](DeviceInfo* d) {
         // The MT position axes stay; what goes is each hint that they belong to a touch device:
         // the properties, the keys and the separate touchKey field.
         d->properties.reset();
         d->codes[EV_KEY].reset();
         d->touchKey = false;
       },
       nullptr, "neither BTN_TOUCH nor BTN_TOOL_FINGER"},
      {"a pen display's pen",
       [](DeviceInfo* d) {
         // The span from ABS_MT_SLOT to ABS_MT_TRACKING_ID includes the MT positions, so only
         // ABS_X and ABS_Y keep a range, as on a pen.
         for (int code = ABS_MT_SLOT; code <= ABS_MT_TRACKING_ID; ++code) {
           d->axes[static_cast<std::size_t>(code)] = AxisRange{};
         }
         d->codes[EV_KEY].set(BTN_TOOL_PEN).set(BTN_STYLUS);
       },
       nullptr, "a pen"},
      {"a touchpad",
       [](DeviceInfo* d) {
         d->properties.reset();
         d->properties.set(INPUT_PROP_POINTER).set(INPUT_PROP_BUTTONPAD);
         d->codes[EV_KEY].set(BTN_LEFT);
       },
       "touchpad", ""},
      {"a tablet's touch side", [](DeviceInfo* d) { d->properties.reset(); }, "tablet touch", ""},
      {"a touch screen whose driver leaves out INPUT_PROP_DIRECT",
       [](DeviceInfo* d) {
         // Differs from the tablet case above only in BTN_TOOL_FINGER: with no properties set,
         // that key decides between a tablet's touch side and a touch screen.
         d->properties.reset();
         d->codes[EV_KEY].reset(BTN_TOOL_FINGER);
       },
       "touch screen", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeviceInfo device = GoodScreen();
    c.change(&device);
    Stream s;
    TwoFingerDrag(&s, 5);
    LiftBoth(&s);
    // Driven by hand instead of through Check, as the test needs notTouch() and Json() of the
    // object itself. The results are read only after OnEnd.
    DriverChecks checks(device, CheckOptions{});
    for (const InputEvent& e : s.events()) checks.OnEvent(e);
    checks.OnEnd();
    if (!c.kind) {
      EXPECT_NE(checks.notTouch().find(c.why), std::string::npos) << checks.notTouch();
      EXPECT_TRUE(checks.report().checks.empty());
      continue;
    }
    EXPECT_EQ(checks.notTouch(), "");
    EXPECT_EQ(checks.report().kind, c.kind);
    EXPECT_NE(checks.Json().find(std::string("\"kind\": \"") + c.kind + "\""), std::string::npos);
  }
  // On a touchpad BTN_TOUCH follows pressure: btn-touch does not apply, with the reason.
  DeviceInfo pad = GoodScreen();
  // INPUT_PROP_BUTTONPAD alone, without INPUT_PROP_POINTER or BTN_LEFT, already makes this a
  // touchpad.
  pad.properties.reset();
  pad.properties.set(INPUT_PROP_BUTTONPAD);
  Stream s;
  TwoFingerDrag(&s, 5);
  LiftBoth(&s);
  const CheckReport padReport = Check(pad, s);
  const CheckResult& key = check_fixtures::Result(padReport, "btn-touch");
  EXPECT_EQ(key.verdict, Verdict::kNotApplicable);
  EXPECT_NE(key.note.find("a touchpad: a touchpad's BTN_TOUCH follows pressure"), std::string::npos)
      << key.note;
  // A touch screen without INPUT_PROP_DIRECT fails device-properties.
  DeviceInfo indirect = GoodScreen();
  // The finger tools have to go as well, or the device would count as a tablet's touch side and
  // not as a touch screen lacking its property.
  indirect.properties.reset();
  indirect.codes[EV_KEY].reset(BTN_TOOL_FINGER);
  indirect.codes[EV_KEY].reset(BTN_TOOL_DOUBLETAP);
  indirect.codes[EV_KEY].reset(BTN_TOOL_TRIPLETAP);
  const CheckReport indirectReport = Check(indirect, s);
  const CheckResult& props = check_fixtures::Result(indirectReport, "device-properties");
  EXPECT_EQ(props.verdict, Verdict::kFail);
  EXPECT_NE(props.note.find("a touch screen without INPUT_PROP_DIRECT"), std::string::npos);
}

// A missing size axis or resolution is a warning: exit 0, and a failure with --strict;
// --skip and --only pick the checks by the registry's names.
TEST(ProtocolFaults, WarningsStrictSkipAndOnly) {
  DeviceInfo device = GoodScreen();
  // Two separate causes for two warnings: the missing sizes give size-present, the resolution of 0
  // gives device-properties.
  device.axes[ABS_MT_TOUCH_MAJOR] = device.axes[ABS_MT_TOUCH_MINOR] = AxisRange{};
  device.axes[ABS_MT_POSITION_X].resolution = 0;
  Stream s;
  TwoFingerDrag(&s, 5);
  LiftBoth(&s);
  const CheckReport plain = Check(device, s);
  EXPECT_EQ(Failing(plain), "size-present=warn device-properties=warn ");
  EXPECT_EQ(ChecksExitCode(plain), 0);
  EXPECT_TRUE(FailedCheckLines(plain).empty());

  CheckOptions strict;
  strict.strict = true;
  const CheckReport failed = Check(device, s, strict);
  EXPECT_EQ(Failing(failed), "size-present=fail device-properties=fail ");
  EXPECT_EQ(ChecksExitCode(failed), kExitChecksFailed);

  // Copied from the strict options, so exit code 0 shows that the two skipped checks were the only
  // ones failing.
  CheckOptions skip = strict;
  skip.skip = {"size-present", "device-properties"};
  const CheckReport skipped = Check(device, s, skip);
  EXPECT_EQ(skipped.checks.size(), CheckRegistry().size() - 2);
  EXPECT_EQ(ChecksExitCode(skipped), 0);

  CheckOptions only;
  // Asked for in the reverse of the registry's order, to show that the order of the request
  // doesn't matter.
  only.only = {"position-jumps", "report-rate"};
  const CheckReport some = Check(device, s, only);
  ASSERT_EQ(some.checks.size(), 2u);
  EXPECT_EQ(some.checks[0].name, "report-rate");  // the registry's order
  EXPECT_EQ(some.checks[1].name, "position-jumps");
}

}  // namespace
}  // namespace touchtool
