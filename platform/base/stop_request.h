// The process-wide stop request: set from a signal handler (SIGINT, SIGTERM), read by
// the waits and reads that can take long before the message loop runs (the settings
// lock, file reads), so that they give up at once.
#pragma once

namespace plat {

// Async-signal-safe.
void RequestStop();
bool StopRequested();
// Tests only: forget an earlier request.
void ClearStopRequest();

}  // namespace plat
