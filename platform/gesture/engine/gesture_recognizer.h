// The gesture recognizer: an explicit state machine over contacts and time that turns
// frames of contacts into gesture records. It makes no platform calls: the target window,
// whether it wants direct manipulation, the delivery and the trace go through a sink, and
// time comes with every call, so tests and benchmarks drive it alone.
#pragma once
#include <cstdint>

#include "platform/base/types.h"
#include "platform/gesture/engine/gesture_metrics.h"
#include "platform/gesture/engine/velocity_tracker.h"
#include "platform/gesture/gesture.h"

namespace plat {

enum class ContactPhase { kDown, kMove, kUp, kCancel };

struct ContactInput {
  std::int32_t id;
  std::int32_t x;  // screen pixels
  std::int32_t y;
  ContactPhase phase;
};

enum class RecognizerState {
  kIdle,          // no contact down
  kPressed,       // contacts down, none moved beyond the slop, no hold yet
  kHeld,          // a HOLD was made; waiting for the last lift
  kPanning,       // moving: PAN messages (and ROTATE with two fingers)
  kManipulating,  // moving while the window wants direct manipulation
};

enum class RecognizerEvent { kDown, kMove, kUp, kCancel, kTimer };

const char* RecognizerStateName(RecognizerState state);
const char* RecognizerEventName(RecognizerEvent event);

class GestureSink {
 public:
  virtual ~GestureSink() = default;
  virtual Hwnd TargetAt(std::int32_t x, std::int32_t y) = 0;
  virtual bool WantsDirectManipulation(Hwnd target) = 0;
  virtual void Deliver(Hwnd target, const GestureRecord& record) = 0;
  virtual void Transition(RecognizerState from, RecognizerEvent event, RecognizerState to) {
    (void)from, (void)event, (void)to;
  }
};

constexpr std::uint32_t kNoDeadline = 0xFFFFFFFF;

class GestureRecognizer {
 public:
  GestureRecognizer(const GestureMetrics& metrics, std::int32_t dpi, GestureSink* sink);

  // One frame of contact changes at `nowMs`. Due timers run first.
  void OnFrame(const ContactInput* contacts, int count, std::uint32_t nowMs);
  // Runs the timers that are due at `nowMs`.
  void OnTime(std::uint32_t nowMs);
  // The tick count of the next timer, or kNoDeadline.
  std::uint32_t NextDeadline() const { return holdArmed_ ? holdDeadline_ : kNoDeadline; }

  RecognizerState state() const { return state_; }
  int contactCount() const { return count_; }

 private:
  // Positions are held in 64 bits: contacts arrive with any 32-bit value, and the sums
  // and differences of two such values must not overflow.
  using Coord = std::int64_t;
  struct Contact {
    std::int32_t id;
    Coord x, y;
    Coord downX, downY;
  };
  static constexpr int kMaxContacts = 16;

  // One handler per state.
  void OnIdle(RecognizerEvent event, const Contact* contact);
  void OnPressed(RecognizerEvent event, const Contact* contact);
  void OnHeld(RecognizerEvent event, const Contact* contact);
  void OnPanning(RecognizerEvent event, const Contact* contact);
  void OnManipulating(RecognizerEvent event, const Contact* contact);
  void Dispatch(RecognizerEvent event, const Contact* contact);
  void MoveTo(RecognizerState next, RecognizerEvent event);

  // Helpers of the handlers.
  void Emit(std::uint32_t id, std::uint32_t flags, Coord x, Coord y, std::uint64_t arguments);
  void EndGroup(const Contact& last);
  void Select(const Contact& contact);
  bool BeyondSlop(const Contact& c) const;
  void StartPan();
  void EmitPan(std::uint32_t flags);
  void CurrentPanPoint(Coord* x, Coord* y, std::uint32_t* span) const;
  void RebaseOffset();  // keeps the pan location continuous when fingers come or go
  void TrackRotation();
  bool IsFlick(std::uint32_t* speed, std::uint32_t* direction, std::uint32_t* angle) const;
  int Find(std::int32_t id) const;
  void Remove(std::int32_t id);
  std::int32_t MilsToPixels(std::uint32_t mils) const;

  GestureMetrics metrics_;
  std::int32_t dpi_;
  GestureSink* sink_;

  RecognizerState state_ = RecognizerState::kIdle;
  Contact contacts_[kMaxContacts];
  int count_ = 0;
  std::uint32_t now_ = 0;

  // The current group, from the first contact down to the last contact up.
  Hwnd target_ = kNoHandle;
  bool directManipulation_ = false;
  std::uint32_t instance_ = 0;
  std::uint32_t sequence_ = 0;
  std::uint32_t groupStart_ = 0;
  bool tapPossible_ = false;
  bool multiFinger_ = false;  // a second finger came down while panning
  bool holdArmed_ = false;
  std::uint32_t holdDeadline_ = 0;

  // Panning.
  Coord offsetX_ = 0, offsetY_ = 0;  // reported = centroid + offset
  Coord lastPanX_ = 0, lastPanY_ = 0;
  Coord flickStartX_ = 0, flickStartY_ = 0;
  std::uint32_t lastMoveTime_ = 0;
  VelocityTracker velocity_;

  // Rotation with two fingers.
  bool rotating_ = false;
  bool rotationBase_ = false;
  double rotationLast_ = 0;   // the finger line's angle at the last frame
  double rotationTotal_ = 0;  // turned since the two fingers were down

  // The last SELECT, for DOUBLE SELECT.
  bool lastSelectValid_ = false;
  std::uint32_t lastSelectUp_ = 0;
  Coord lastSelectX_ = 0, lastSelectY_ = 0;
};

// 16-bit binary radians of an angle in [-2pi, 2pi], as ROTATE carries it.
std::uint32_t RotateAngleToArgument(double radians);
double RotateArgumentToAngle(std::uint32_t argument);

}  // namespace plat
