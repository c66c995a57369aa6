// Placeholder until the performance hooks land.
#include "perf/perf_hooks.h"

void OpenPerfHooks() {}
void ClosePerfHooks() {}
void OpenPerfLogging() {}
void ClosePerfLogging() {}
