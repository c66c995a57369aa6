// The live gesture engine: one recognizer fed by the display backend's pointer input and
// by frames from the message port, delivering through the gesture family.
#include "platform/gesture/engine/gesture_engine.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/debug.h"
#include "platform/base/error.h"
#include "platform/base/fault.h"
#include "platform/base/metrics.h"
#include "platform/gesture/engine/gesture_recognizer.h"
#include "platform/gesture/engine/touch_frame_wire.h"
#include "platform/gesture/gesture.h"
#include "platform/kernel/kernel.h"
#include "platform/port/port.h"
#include "platform/window/window.h"
#include "platform/window/window_system.h"

namespace plat {

namespace {

class LiveSink : public GestureSink {
 public:
  Hwnd TargetAt(std::int32_t x, std::int32_t y) override { return WindowFromPoint({x, y}); }
  bool WantsDirectManipulation(Hwnd target) override {
    return IsGestureEnabled(target, kGidDirectManipulation);
  }
  // Each session of the engine (BEGIN to END) is held on the port like a client's, so
  // that no injected gesture lands inside it. When the port abandoned it (its feeder
  // fell silent), the rest of it, up to its END, never reaches the window.
  void Deliver(Hwnd target, const GestureRecord& record) override {
    if (dropping) {
      if (record.id == kGidEnd) dropping = false;
      return;
    }
    if (record.id == kGidBegin) holder = PortBeginEngineSession();
    GestureRecord stamped = record;
    stamped.touchSequence = touchSequence;
    DeliverGesture(target, stamped);
    if (record.id == kGidEnd) {
      PortEndSession(holder);
      holder = kNoPortSession;
    }
  }
  void Transition(RecognizerState from, RecognizerEvent event, RecognizerState to) override {
    if (TraceEnabled())
      TraceCall("gesture-engine", std::string(RecognizerStateName(from)) + " " +
                                      RecognizerEventName(event) + " " + RecognizerStateName(to));
    if (traceToDebug) {
      char line[96];
      std::snprintf(line, sizeof line, "gesture engine: %s --%s--> %s\n", RecognizerStateName(from),
                    RecognizerEventName(event), RecognizerStateName(to));
      DebugOutputUtf8(line);
    }
  }
  bool traceToDebug = false;
  PortSessionHolder holder = kNoPortSession;
  bool dropping = false;
  // The message number of the last frame from "TouchInput" the gestures are made from.
  std::uint32_t touchSequence = 0;
};

// The recognizer keeps the address of `sink`, so an Engine has to stay where it was built. Member
// order matters too: `sink` is constructed before the recognizer and destroyed after it.
struct Engine {
  LiveSink sink;
  GestureRecognizer recognizer;
  ContactInput pending[kMaxFrameContacts];
  int pendingCount = 0;
  Engine(const GestureMetrics& metrics) : recognizer(metrics, LogicalDpi(), &sink) {}
};

// Null while the engine is stopped. The callbacks test it before touching any engine state.
Engine* g_engine = nullptr;

// Needs a running engine; the callers have checked. A change that arrives when the array is full
// is ignored, which keeps the index within bounds.
void AddPending(std::int32_t id, std::int32_t x, std::int32_t y, ContactPhase phase) {
  if (g_engine->pendingCount == static_cast<int>(kMaxFrameContacts)) return;
  g_engine->pending[g_engine->pendingCount++] = {id, x, y, phase};
}

void OnPointer(std::int32_t id, std::int32_t x, std::int32_t y, PointerPhase phase, std::uint32_t,
               void*) {
  if (!g_engine) return;
  g_engine->sink.touchSequence = 0;  // made of pointer contacts, not of queued frames
  ContactPhase contactPhase = phase == PointerPhase::kDown   ? ContactPhase::kDown
                              : phase == PointerPhase::kMove ? ContactPhase::kMove
                              : phase == PointerPhase::kUp   ? ContactPhase::kUp
                                                             : ContactPhase::kCancel;
  AddPending(id, x, y, contactPhase);
}

// All changes of the frame get one time, read here. With nothing pending the recognizer is not
// called; its timers are run by OnLoop.
void FlushPending() {
  if (!g_engine || g_engine->pendingCount == 0) return;
  g_engine->recognizer.OnFrame(g_engine->pending, g_engine->pendingCount, GetTickCount());
  g_engine->pendingCount = 0;
}

void OnFrameEnd(void*) {
  FlushPending();
}

void OnSessionAbandoned(PortSessionHolder holder) {
  if (!g_engine || holder == kNoPortSession || holder != g_engine->sink.holder) return;
  g_engine->sink.holder = kNoPortSession;
  g_engine->sink.dropping = g_engine->recognizer.state() != RecognizerState::kIdle;
}

// Live input uses the tick count at reception for every contact, so that the timers and
// the speed estimate share one clock whatever the sender's timestamps are.
PortReply OnTouchFrame(Hwnd, const std::uint8_t* payload, std::size_t size) {
  PortReply reply;
  FrameContact contacts[kMaxFrameContacts];
  std::uint32_t count = 0;
  std::uint32_t touchSequence = 0;
  if (!g_engine || !DecodeTouchFrame(payload, size, contacts, &count, &touchSequence)) {
    reply.status = 87;
    reply.text = "malformed touch frame";
    return reply;
  }
  if (!FrameInRange(contacts, count, &reply.text)) {
    reply.status = 87;
    return reply;
  }
  // Told once: the frames that follow go on into a new session.
  if (PortServingSessionEnded(true)) {
    reply.status = static_cast<std::int32_t>(kErrorOperationAborted);
    reply.text = kPortSessionEndedText;
    return reply;
  }
  FlushPending();
  g_engine->sink.touchSequence = touchSequence;
  for (std::uint32_t i = 0; i < count; ++i) {
    const FrameContact& c = contacts[i];
    // A contact that comes and goes within one frame is a down and an up.
    if ((c.flags & kFrameFlagDown) && (c.flags & (kFrameFlagUp | kFrameFlagCancel)))
      AddPending(c.id, c.x, c.y, ContactPhase::kDown);
    AddPending(c.id, c.x, c.y, PhaseFromFlags(c.flags));
  }
  FlushPending();
  return reply;
}

// The result is a tick count, not a delay. Due timers run before the deadline is read, because a
// hold that has just fired is disarmed and must not be reported again.
std::uint32_t OnLoop(std::uint32_t now, void*) {
  if (!g_engine) return kInfinite;
  g_engine->recognizer.OnTime(now);
  std::uint32_t next = g_engine->recognizer.NextDeadline();
  return next == kNoDeadline ? kInfinite : next;
}

}  // namespace

bool StartGestureEngine(const std::string& metricsFile, std::string* error) {
  GestureMetrics metrics;
  if (!metricsFile.empty() && !LoadGestureMetrics(metricsFile, &metrics, error)) return false;
  if (g_engine) return true;
  g_engine = new Engine(metrics);
  const char* trace = std::getenv("ORVALIS_GESTURE_TRACE");
  g_engine->sink.traceToDebug = trace && *trace && *trace != '0';
  SetContactSink(OnPointer, nullptr);
  SetFrameSink(OnFrameEnd, nullptr);
  AddLoopHook(OnLoop, nullptr);
  SetPortHandler(PortRequest::kTouchFrame, OnTouchFrame);
  SetPortSessionAbandonHook(OnSessionAbandoned);
  return true;
}

void StopGestureEngine() {
  if (!g_engine) return;
  SetContactSink(nullptr, nullptr);
  SetFrameSink(nullptr, nullptr);
  SetPortHandler(PortRequest::kTouchFrame, nullptr);
  SetPortSessionAbandonHook(nullptr);
  if (g_engine->sink.holder != kNoPortSession) PortEndSession(g_engine->sink.holder);
  RemoveLoopHook(OnLoop, nullptr);
  delete g_engine;
  g_engine = nullptr;
}

}  // namespace plat
