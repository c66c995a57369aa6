/*
 * Turns contact changes and time into gesture records. A frame is split into down, move and lift
 * events, each passed to the handler of the current state, which emits records through the sink
 * and may change the state. A group runs from the first contact down to the last one up, keeps one
 * target window throughout, and is framed by a BEGIN and an END record. The handlers share the
 * contact list and the current time, so both are updated before an event is dispatched. Times are
 * unsigned tick counts compared by difference, which holds across a wrap of the counter.
 */
#include "platform/gesture/engine/gesture_recognizer.h"

#include <cmath>

namespace plat {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Limits a value instead of letting the cast wrap it: 40000 becomes 32767, where a plain cast
// would give -25536.
std::int16_t ClampToInt16(std::int64_t v) {
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return static_cast<std::int16_t>(v);
}

// Widened before the shift, since shifting a 32-bit value by 32 is undefined.
std::uint64_t Upper(std::uint32_t word) {
  return static_cast<std::uint64_t>(word) << 32;
}

// The finger line's angle, counter-clockwise with y pointing up.
double LineAngle(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by) {
  return std::atan2(-static_cast<double>(by - ay), static_cast<double>(bx - ax));
}

// Compared as squares in double: the difference of two 32-bit positions squared does not
// fit in 64 bits.
double SquaredLength(std::int64_t dx, std::int64_t dy) {
  const double x = static_cast<double>(dx), y = static_cast<double>(dy);
  return x * x + y * y;
}

double Normalize(double radians) {  // to (-pi, pi]
  while (radians > kPi) radians -= 2 * kPi;
  while (radians <= -kPi) radians += 2 * kPi;
  return radians;
}

}  // namespace

const char* RecognizerStateName(RecognizerState state) {
  switch (state) {
    case RecognizerState::kIdle:
      return "Idle";
    case RecognizerState::kPressed:
      return "Pressed";
    case RecognizerState::kHeld:
      return "Held";
    case RecognizerState::kPanning:
      return "Panning";
    case RecognizerState::kManipulating:
      return "Manipulating";
  }
  return "?";
}

const char* RecognizerEventName(RecognizerEvent event) {
  switch (event) {
    case RecognizerEvent::kDown:
      return "down";
    case RecognizerEvent::kMove:
      return "move";
    case RecognizerEvent::kUp:
      return "up";
    case RecognizerEvent::kCancel:
      return "cancel";
    case RecognizerEvent::kTimer:
      return "timer";
  }
  return "?";
}

// Maps -2pi..2pi linearly onto 0..65535; larger angles are first reduced by whole turns. Zero lies
// in the middle: 0.5 * 65535 = 32767.5, which rounds to 32768.
std::uint32_t RotateAngleToArgument(double radians) {
  if (radians > 2 * kPi) radians = std::fmod(radians, 2 * kPi);
  if (radians < -2 * kPi) radians = std::fmod(radians, 2 * kPi);
  return static_cast<std::uint32_t>(std::lround((radians + 2 * kPi) / (4 * kPi) * 65535.0)) &
         0xFFFF;
}

// The inverse, exact only to within half a step of 4pi/65535: an angle of 0 is sent as 32768 and
// comes back as about 0.0001.
double RotateArgumentToAngle(std::uint32_t argument) {
  return (argument & 0xFFFF) / 65535.0 * 4 * kPi - 2 * kPi;
}

GestureRecognizer::GestureRecognizer(const GestureMetrics& metrics, std::int32_t dpi,
                                     GestureSink* sink)
    : metrics_(metrics), dpi_(dpi > 0 ? dpi : 96), sink_(sink) {}

// Adding 500 rounds to the nearest pixel: 50 mils at 96 dpi give (4800 + 500) / 1000 = 5. The
// product is formed in 64 bits because a metric may be any 32-bit number.
std::int32_t GestureRecognizer::MilsToPixels(std::uint32_t mils) const {
  return static_cast<std::int32_t>((static_cast<std::int64_t>(mils) * dpi_ + 500) / 1000);
}

int GestureRecognizer::Find(std::int32_t id) const {
  for (int i = 0; i < count_; ++i)
    if (contacts_[i].id == id) return i;
  return -1;
}

// The later contacts move down and keep their order, so contacts_[0] is the earliest finger still
// down. The pan point, the speed samples and the rotation pair depend on that.
void GestureRecognizer::Remove(std::int32_t id) {
  int i = Find(id);
  if (i < 0) return;
  for (int j = i + 1; j < count_; ++j) contacts_[j - 1] = contacts_[j];
  --count_;
}

void GestureRecognizer::OnTime(std::uint32_t nowMs) {
  // The signed difference stays right across a tick wrap: a deadline of 5 seen at 0xFFFFFFF0 gives
  // -21, so it isn't due yet.
  if (holdArmed_ && static_cast<std::int32_t>(nowMs - holdDeadline_) >= 0) {
    // The hold is dated at its deadline, however late the call comes. It is disarmed before the
    // dispatch so that it fires once.
    now_ = holdDeadline_;
    holdArmed_ = false;
    Dispatch(RecognizerEvent::kTimer, nullptr);
  }
}

void GestureRecognizer::OnFrame(const ContactInput* input, int n, std::uint32_t nowMs) {
  OnTime(nowMs);
  now_ = nowMs;
  // Downs first, then the moves of the whole frame, then lifts and cancels, so that one
  // frame gives at most one movement message.
  for (int i = 0; i < n; ++i) {
    const ContactInput& c = input[i];
    // A down for an id already held is ignored, as is one beyond the contact limit; later changes
    // for an id that was never added find no contact and are skipped.
    if (c.phase != ContactPhase::kDown || Find(c.id) >= 0 || count_ == kMaxContacts) continue;
    contacts_[count_] = {c.id, c.x, c.y, c.x, c.y};
    // Counted before the dispatch: the handlers expect count_ to include the new finger.
    ++count_;
    Dispatch(RecognizerEvent::kDown, &contacts_[count_ - 1]);
  }
  bool moved = false;
  for (int i = 0; i < n; ++i) {
    int at = Find(input[i].id);
    // Lifts and cancels update the position too, so a finger lifted at a new place first gives a
    // move and then its lift.
    if (at < 0 || input[i].phase == ContactPhase::kDown) continue;
    Contact& c = contacts_[at];
    if (c.x != input[i].x || c.y != input[i].y) moved = true;
    c.x = input[i].x;
    c.y = input[i].y;
  }
  if (moved) Dispatch(RecognizerEvent::kMove, nullptr);
  for (int i = 0; i < n; ++i) {
    const ContactInput& c = input[i];
    if (c.phase != ContactPhase::kUp && c.phase != ContactPhase::kCancel) continue;
    int at = Find(c.id);
    if (at < 0) continue;
    // Copied because Remove() overwrites the slot. The handler then sees the lifted finger as its
    // argument and only the remaining ones in the list, so count_ == 0 means the last lift.
    Contact lifted = contacts_[at];
    Remove(c.id);
    Dispatch(c.phase == ContactPhase::kUp ? RecognizerEvent::kUp : RecognizerEvent::kCancel,
             &lifted);
  }
}

void GestureRecognizer::Dispatch(RecognizerEvent event, const Contact* contact) {
  switch (state_) {
    case RecognizerState::kIdle:
      OnIdle(event, contact);
      break;
    case RecognizerState::kPressed:
      OnPressed(event, contact);
      break;
    case RecognizerState::kHeld:
      OnHeld(event, contact);
      break;
    case RecognizerState::kPanning:
      OnPanning(event, contact);
      break;
    case RecognizerState::kManipulating:
      OnManipulating(event, contact);
      break;
  }
}

void GestureRecognizer::MoveTo(RecognizerState next, RecognizerEvent event) {
  RecognizerState from = state_;
  state_ = next;
  sink_->Transition(from, event, next);
}

// The sequence number advances even when there is no target. The state machine then runs as usual
// and merely delivers nothing.
void GestureRecognizer::Emit(std::uint32_t id, std::uint32_t flags, Coord x, Coord y,
                             std::uint64_t arguments) {
  GestureRecord record{};
  record.size = sizeof(GestureRecord);
  record.flags = flags;
  record.id = id;
  record.target = target_;
  record.x = ClampToInt16(x);
  record.y = ClampToInt16(y);
  record.instanceId = instance_;
  record.sequenceId = ++sequence_;
  record.arguments = arguments;
  if (target_ != kNoHandle) sink_->Deliver(target_, record);
}

// Measured from where the finger came down, not from its last position, so slow drift adds up.
// Exactly the slop still counts as still: with 5 pixels, (3,4) is within and (4,4) is beyond.
bool GestureRecognizer::BeyondSlop(const Contact& c) const {
  std::int64_t dx = c.x - c.downX, dy = c.y - c.downY;
  const double slop = MilsToPixels(metrics_.slopMils);
  return SquaredLength(dx, dy) > slop * slop;
}

void GestureRecognizer::EndGroup(const Contact& last) {
  holdArmed_ = false;
  Emit(kGidEnd, kGfEnd, last.x, last.y, 0);
}

// Compares this tap with the previous SELECT, lift to lift in both time and place. Both limits are
// inclusive; the default 625 mils are 60 pixels at 96 dpi.
void GestureRecognizer::Select(const Contact& c) {
  std::int64_t dx = c.x - lastSelectX_, dy = c.y - lastSelectY_;
  const double limit = MilsToPixels(metrics_.doubleSelectMils);
  bool isDouble = lastSelectValid_ && now_ - lastSelectUp_ <= metrics_.doubleSelectMs &&
                  SquaredLength(dx, dy) <= limit * limit;
  Emit(isDouble ? kGidDoubleSelect : kGidSelect, kGfBegin | kGfEnd, c.x, c.y, 0);
  // A double select completes the pair: a third tap starts a new one.
  lastSelectValid_ = !isDouble;
  lastSelectUp_ = now_;
  lastSelectX_ = c.x;
  lastSelectY_ = c.y;
}

// Opens a group. The target and its wish for direct manipulation are asked once here and hold
// until the last lift, wherever the fingers go. The remembered SELECT is deliberately absent from
// the resets, since a double select spans two groups.
void GestureRecognizer::OnIdle(RecognizerEvent event, const Contact* contact) {
  if (event != RecognizerEvent::kDown) return;
  ++instance_;
  target_ = sink_->TargetAt(contact->x, contact->y);
  directManipulation_ = target_ != kNoHandle && sink_->WantsDirectManipulation(target_);
  groupStart_ = now_;
  tapPossible_ = true;
  multiFinger_ = false;
  rotating_ = false;
  rotationBase_ = false;
  holdArmed_ = true;
  holdDeadline_ = now_ + metrics_.holdMs;
  velocity_.Reset();
  velocity_.Add(now_, contact->x, contact->y);
  Emit(kGidBegin, kGfBegin, contact->x, contact->y, 0);
  MoveTo(RecognizerState::kPressed, event);
}

void GestureRecognizer::OnPressed(RecognizerEvent event, const Contact* contact) {
  switch (event) {
    case RecognizerEvent::kDown:
      // A second finger: no tap and no hold any more; turning counts from now.
      tapPossible_ = false;
      holdArmed_ = false;
      // Sets the base angle. Moves within the slop don't track rotation, so the first step after
      // StartPan() covers all turning since this moment.
      TrackRotation();
      break;
    case RecognizerEvent::kMove: {
      // Sampled even within the slop, so that the speed estimate also has the start of a quick
      // flick.
      if (count_ > 0) velocity_.Add(now_, contacts_[0].x, contacts_[0].y);
      bool beyond = false;
      for (int i = 0; i < count_; ++i) beyond = beyond || BeyondSlop(contacts_[i]);
      if (!beyond) break;
      holdArmed_ = false;
      tapPossible_ = false;
      // In both branches the move that crossed the slop is reported at once rather than waiting
      // for the next frame.
      if (directManipulation_) {
        MoveTo(RecognizerState::kManipulating, event);
        OnManipulating(RecognizerEvent::kMove, nullptr);
      } else {
        MoveTo(RecognizerState::kPanning, event);
        StartPan();
      }
      break;
    }
    case RecognizerEvent::kTimer:
      if (count_ == 1) {
        Emit(kGidHold, kGfBegin | kGfEnd, contacts_[0].x, contacts_[0].y, 0);
        tapPossible_ = false;
        MoveTo(RecognizerState::kHeld, event);
      }
      break;
    case RecognizerEvent::kUp:
      if (count_ > 0) {
        tapPossible_ = false;
        break;
      }
      // OnFrame() runs due timers before lifts, so with the default metrics a lift after 950 ms
      // meets the hold first and is no SELECT, even if the loop was late. The SELECT goes out
      // before the group's END.
      if (tapPossible_ && now_ - groupStart_ <= metrics_.selectMaxMs) Select(*contact);
      EndGroup(*contact);
      MoveTo(RecognizerState::kIdle, event);
      break;
    case RecognizerEvent::kCancel:
      tapPossible_ = false;
      if (count_ > 0) break;
      EndGroup(*contact);
      MoveTo(RecognizerState::kIdle, event);
      break;
  }
}

// Once held, the group produces nothing more until its end: moves and further fingers are ignored.
void GestureRecognizer::OnHeld(RecognizerEvent event, const Contact* contact) {
  if ((event == RecognizerEvent::kUp || event == RecognizerEvent::kCancel) && count_ == 0) {
    EndGroup(*contact);
    MoveTo(RecognizerState::kIdle, event);
  }
}

// Gives the raw point, before the offset: the midpoint of the first two fingers with their
// distance, or the single finger with a span of 0. With no finger left, the last raw point is
// recovered by taking the offset off the last reported location.
void GestureRecognizer::CurrentPanPoint(Coord* x, Coord* y, std::uint32_t* span) const {
  if (count_ >= 2) {
    const Contact& a = contacts_[0];
    const Contact& b = contacts_[1];
    *x = (a.x + b.x) / 2;
    *y = (a.y + b.y) / 2;
    double dx = static_cast<double>(b.x - a.x), dy = static_cast<double>(b.y - a.y);
    *span = static_cast<std::uint32_t>(std::lround(std::sqrt(dx * dx + dy * dy)));
  } else if (count_ == 1) {
    *x = contacts_[0].x;
    *y = contacts_[0].y;
    *span = 0;
  } else {
    *x = lastPanX_ - offsetX_;
    *y = lastPanY_ - offsetY_;
    *span = 0;
  }
}

// Chooses the offset so that the new raw point maps to the last reported location. If the last
// report was x = 100 and a second finger puts the midpoint at 150, the offset becomes -50 and the
// next report starts from 100 again.
void GestureRecognizer::RebaseOffset() {
  Coord x, y;
  std::uint32_t span;
  CurrentPanPoint(&x, &y, &span);
  offsetX_ = lastPanX_ - x;
  offsetY_ = lastPanY_ - y;
}

void GestureRecognizer::StartPan() {
  // The slop is taken off the first step: the location starts where the pan point was
  // when the fingers came down, moved on by what lies beyond the slop, instead of
  // jumping to the fingers.
  Coord x, y;
  std::uint32_t span;
  CurrentPanPoint(&x, &y, &span);
  Coord downX = contacts_[0].downX, downY = contacts_[0].downY;
  if (count_ >= 2) {
    downX = (contacts_[0].downX + contacts_[1].downX) / 2;
    downY = (contacts_[0].downY + contacts_[1].downY) / 2;
  }
  double dx = static_cast<double>(x - downX), dy = static_cast<double>(y - downY);
  double distance = std::sqrt(dx * dx + dy * dy);
  double slop = MilsToPixels(metrics_.slopMils);
  // The share of the movement to hold back. Down at x = 100, now at 120, slop 5: taken is 0.25,
  // the offset -5, and the pan begins at 115. Two fingers spreading apart may leave the midpoint
  // within the slop; then all of its movement is held back.
  double taken = distance > slop ? slop / distance : 1.0;
  offsetX_ = -std::llround(dx * taken);
  offsetY_ = -std::llround(dy * taken);
  flickStartX_ = contacts_[0].downX;
  flickStartY_ = contacts_[0].downY;
  multiFinger_ = count_ >= 2;
  lastMoveTime_ = now_;
  EmitPan(kGfBegin);
  TrackRotation();
}

// Records the location it reports. RebaseOffset(), IsFlick() and the closing PAN work from these
// values, so each pan report has to go through here.
void GestureRecognizer::EmitPan(std::uint32_t flags) {
  Coord x, y;
  std::uint32_t span;
  CurrentPanPoint(&x, &y, &span);
  lastPanX_ = x + offsetX_;
  lastPanY_ = y + offsetY_;
  Emit(kGidPan, flags, lastPanX_, lastPanY_, Upper(span));
}

void GestureRecognizer::TrackRotation() {
  if (count_ < 2) return;
  const Contact& a = contacts_[0];
  const Contact& b = contacts_[1];
  double angle = LineAngle(a.x, a.y, b.x, b.y);
  // The first call for a pair of fingers only stores the base; turning is measured from the next
  // call on.
  if (!rotationBase_) {
    rotationBase_ = true;
    rotationLast_ = angle;
    rotationTotal_ = 0;
    return;
  }
  // Angles jump at half a turn: going from 179 to -179 degrees is a difference of -358, which
  // Normalize() turns into the 2 degrees really turned. Summing these steps lets the total exceed
  // half a turn.
  rotationTotal_ += Normalize(angle - rotationLast_);
  rotationLast_ = angle;
  Coord x = (a.x + b.x) / 2, y = (a.y + b.y) / 2;
  if (!rotating_) {
    if (std::fabs(rotationTotal_) * 180.0 / kPi <= metrics_.rotateThresholdDeg) return;
    rotating_ = true;
    // The opening record carries the finger line's own angle; the later ones carry the turn
    // accumulated since the base.
    Emit(kGidRotate, kGfBegin, x, y, RotateAngleToArgument(angle));
    return;
  }
  Emit(kGidRotate, 0, x, y, RotateAngleToArgument(rotationTotal_));
}

// Decides at the last lift whether a pan ends in a flick; the outputs are written only when it
// does. Time since the first contact, age of the last move, travel and speed must all pass.
bool GestureRecognizer::IsFlick(std::uint32_t* speed, std::uint32_t* direction,
                                std::uint32_t* angle) const {
  if (multiFinger_) return false;  // a two-finger pan never flicks
  if (now_ - groupStart_ > metrics_.flickMaxMs) return false;
  if (now_ - lastMoveTime_ > metrics_.flickStaleMs) return false;
  // The contact list is empty by now, so the finger's last position is rebuilt from the last
  // reported location less the offset.
  double dx = static_cast<double>(lastPanX_ - offsetX_ - flickStartX_);
  double dy = static_cast<double>(lastPanY_ - offsetY_ - flickStartY_);
  double travel = MilsToPixels(metrics_.flickMinTravelMils);
  if (dx * dx + dy * dy < travel * travel) return false;
  double vx, vy;
  if (!velocity_.Estimate(now_, metrics_.flickWindowMs, &vx, &vy)) return false;
  double pixelsPerSecond = std::sqrt(vx * vx + vy * vy);
  // From dp to pixels per second: the default 50 at 96 dpi is 30, and the speed must exceed it.
  double minimum = metrics_.flickMinSpeedDp * static_cast<double>(dpi_) / 160.0;
  if (pixelsPerSecond <= minimum) return false;
  *speed = static_cast<std::uint32_t>(std::lround(pixelsPerSecond));
  // As the finger moved; an exact diagonal counts as horizontal.
  if (std::fabs(vx) >= std::fabs(vy))
    *direction = vx > 0 ? 2 : 4;
  else
    *direction = vy < 0 ? 1 : 3;
  // A full turn is 65536 steps, counter-clockwise from the right. Straight up gives 16384;
  // straight down gives -16384, which the mask turns into 49152.
  double radians = std::atan2(-vy, vx);
  *angle = static_cast<std::uint32_t>(std::lround(radians / (2 * kPi) * 65536.0)) & 0xFFFF;
  return true;
}

void GestureRecognizer::OnPanning(RecognizerEvent event, const Contact* contact) {
  switch (event) {
    case RecognizerEvent::kDown:
      multiFinger_ = true;
      // A new finger shifts the midpoint, so the offset is refitted before the next report. The
      // rotation base is taken anew for the same reason.
      RebaseOffset();
      rotationBase_ = false;
      TrackRotation();
      break;
    case RecognizerEvent::kMove:
      if (count_ > 0) velocity_.Add(now_, contacts_[0].x, contacts_[0].y);
      lastMoveTime_ = now_;
      EmitPan(0);
      TrackRotation();
      break;
    case RecognizerEvent::kUp:
    case RecognizerEvent::kCancel:
      // ROTATE is closed as soon as fewer than two fingers remain, while the pan goes on with the
      // one left.
      if (rotating_ && count_ < 2) {
        Emit(kGidRotate, kGfEnd, contact->x, contact->y, RotateAngleToArgument(rotationTotal_));
        rotating_ = false;
      }
      rotationBase_ = false;
      if (count_ > 0) {
        // The remaining fingers may form a different pair, so location and base angle are refitted
        // here; otherwise the next report would jump.
        RebaseOffset();
        TrackRotation();
        break;
      }
      {
        std::uint32_t speed = 0, direction = 0, angle = 0;
        // A cancelled contact never flicks, whatever its speed.
        bool flick = event == RecognizerEvent::kUp && IsFlick(&speed, &direction, &angle);
        // The closing order is PAN end, then SCROLL for a flick, then the group's END. The inertia
        // flag on the PAN goes with the SCROLL that follows.
        Emit(kGidPan, kGfEnd | (flick ? kGfInertia : 0), lastPanX_, lastPanY_, 0);
        if (flick)
          Emit(kGidScroll, 0, flickStartX_, flickStartY_, Upper((direction << 16) | angle) | speed);
      }
      EndGroup(*contact);
      MoveTo(RecognizerState::kIdle, event);
      break;
    case RecognizerEvent::kTimer:
      break;
  }
}

void GestureRecognizer::OnManipulating(RecognizerEvent event, const Contact* contact) {
  switch (event) {
    case RecognizerEvent::kMove: {
      if (count_ == 0) break;
      const Contact& p = contacts_[0];
      std::uint32_t offset = 0;
      if (count_ >= 2) {
        const Contact& s = contacts_[1];
        // The second finger's distance from the first, x in the low 16 bits and y in the high
        // ones. Going through an unsigned 16-bit value keeps a negative x from spilling into y:
        // (10, -2) becomes 0xFFFE000A.
        offset = static_cast<std::uint16_t>(ClampToInt16(s.x - p.x)) |
                 static_cast<std::uint32_t>(static_cast<std::uint16_t>(ClampToInt16(s.y - p.y)))
                     << 16;
      }
      Emit(kGidDirectManipulation, 0, p.x, p.y, offset);
      break;
    }
    case RecognizerEvent::kUp:
    case RecognizerEvent::kCancel:
      if (count_ > 0) break;
      EndGroup(*contact);
      MoveTo(RecognizerState::kIdle, event);
      break;
    case RecognizerEvent::kDown:
    case RecognizerEvent::kTimer:
      break;
  }
}

}  // namespace plat
