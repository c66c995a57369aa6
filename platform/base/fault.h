// Test seams of the platform layer.
//
// The fault plan makes a chosen operation fail, to reach the failure paths of the
// callers. It is armed in process by tests, or for a whole run of a real binary with
// ORVALIS_FAULTS, a comma-separated list of "name" (fail every call) or "name@N"
// (fail only the N-th call, counted from 1), for example "queue-create" or "alloc@3".
//
// The trace records the operations called, to check what was (or was not) called and
// in which order. Off by default; when off, a trace point costs one relaxed load.
#pragma once
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class FaultOp {
  kAlloc,           // "alloc"
  kRegistryOpen,    // "registry-open"
  kRegistrySet,     // "registry-set"
  kEventCreate,     // "event-create"
  kThreadCreate,    // "thread-create"
  kQueueCreate,     // "queue-create"
  kClassRegister,   // "class-register"
  kWindowCreate,    // "window-create"
  kGestureEnable,   // "gesture-enable"
  kGestureDisable,  // "gesture-disable"
  kGestureFetch,    // "gesture-fetch"
  kDrawCreate,      // "draw-create": brushes, fonts, bitmaps, device contexts
  kLibraryLoad,     // "library-load"
  kCount
};

const char* FaultOpName(FaultOp op);
// Fail calls of `op`: every one when nth is 0, else only the nth from now (1 = the next).
void FaultArm(FaultOp op, int nth = 0);
void FaultDisarm(FaultOp op);
void FaultReset();
// Parses an ORVALIS_FAULTS-style list; false (nothing armed) when a name is unknown.
bool FaultArmFromList(std::string_view list, std::string* error);
// Called by the operations themselves: true when this call must fail.
bool FaultHit(FaultOp op);

void TraceBegin();
std::vector<std::string> TraceEnd();
bool TraceEnabled();
// Records "op" or "op detail".
void TraceCall(std::string_view op, std::string_view detail = {});

}  // namespace plat
