// The process-wide stop request: set from a signal handler (SIGINT, SIGTERM), read by
// the waits and reads that can take long (the settings lock, file reads, the tools'
// waits for a window or a reply), so that they give up at once and the program ends
// with 128 + the signal's number after cleaning up.
#pragma once
#include <cstdint>

namespace plat {

// Async-signal-safe. `signal` is the one that asked (0: asked from within).
void RequestStop(int signal = 0);
bool StopRequested();
// The signal of the request, 0 when none came from a signal.
int StopSignal();
// 128 + the signal (130 for SIGINT, 143 for SIGTERM) when a signal asked; else `otherwise`.
int StopExitCode(int otherwise);
// Tests only: forget an earlier request.
void ClearStopRequest();
// After a stop was handled, for the clean-up that still has to wait (ending a session
// begun): the waits wait again until a second signal; the first signal is kept for the
// exit code.
void ResumeAfterStop();

// Makes SIGINT and SIGTERM request the stop (without SA_RESTART, so a blocking call
// returns EINTR). Once per process; the first call wins.
void StopOnSignals();
// A descriptor that polls readable once the stop was requested (it stays readable), or
// -1 when StopOnSignals has not run: for waits that poll other descriptors too.
int StopFd();
// Sleeps `ms` milliseconds unless the stop is or gets requested; false when it was.
bool SleepUnlessStopped(std::uint32_t ms);

}  // namespace plat
