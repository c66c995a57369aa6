// The shared performance-logging interface, acquired from the provider library
// "PerfLogging.dll" (libPerfLogging.so, looked up like every library: <root>/lib first,
// then the system's library path). Without the provider the acquire gives none.
#pragma once

namespace plat {

// Stores the interface's address in *slot and returns it, or returns null.
void* AcquirePerfLogging(void** slot);
// Clears *slot through the provider and unloads it.
void ReleasePerfLogging(void** slot);

}  // namespace plat
