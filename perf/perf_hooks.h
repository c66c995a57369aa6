// Optional hooks into the platform's performance tools around the message loop.
#pragma once

// Loads the scenario provider when there is one, opens the logging session and starts the
// scenario. Missing providers are not an error: every hook is then skipped.
void OpenPerfHooks();
// Flushes the scenario's metrics to its report, ends the scenario, unloads the provider
// and closes the logging session.
void ClosePerfHooks();
// Counted: the first open starts the logging session and registers the items, the last
// close ends it. Without a logging provider both only count.
void OpenPerfLogging();
void ClosePerfLogging();
