// Access to a mapped ring file that another process may cut short: touching a page past
// the end of the file raises SIGBUS. While a guard is armed on a thread, such a fault
// inside the guarded mapping jumps back to where the guard was set, so the access fails
// instead of ending the process; any other SIGBUS goes to the handler that was there
// before, or ends the process as it would have. Arming and disarming make no system call.
//
// The ring's lock is a robust mutex inside the mapping, which glibc links into the
// thread's robust list while it is held. A fault while it is held would leave the list
// pointing into the lost pages, so the guard notes the list's head before each lock and
// the fault puts it back.
#pragma once
#include <setjmp.h>

#include <cstddef>

namespace plat {

struct RingGuard {
  sigjmp_buf jump;
  const unsigned char* begin = nullptr;
  const unsigned char* end = nullptr;
  RingGuard* outer = nullptr;
  void* robustNext = nullptr;  // the robust list's first entry before the ring's lock
  bool robustNoted = false;
};

// Use as:  RingGuard guard;
//          if (sigsetjmp(guard.jump, 0) != 0) { ...the mapping is cut short... }
//          ArmRingGuard(&guard, map, size);  ...accesses...  DisarmRingGuard(&guard);
// After the jump the guard is disarmed already.
void ArmRingGuard(RingGuard* guard, const void* begin, std::size_t size);
void DisarmRingGuard(RingGuard* guard);
// Notes the thread's robust list in the innermost armed guard, before the ring's lock is
// taken.
void NoteRobustList();

}  // namespace plat
