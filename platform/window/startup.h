// What the program's entry needs from the window system around its run: closing on
// signals and the exit snapshot.
#pragma once
#include <string>

namespace plat {

// SIGINT and SIGTERM become RequestCloseAll on the GUI thread (through a loop descriptor).
void InstallCloseOnSignals();

// --snapshot: the screen as it was shown last, written just before the first top-level
// window goes away (or by FlushExitSnapshot at exit when none did).
void SetExitSnapshot(const std::string& path);
// Whether a snapshot can be written to `path` (its folder is there and writable, it is
// not a folder), checked at start so that a run does not end in a lost picture. False
// with "cannot write PATH: REASON" in *error.
bool CheckSnapshotPath(const std::string& path, std::string* error);
// Writes the exit snapshot if it is set and was not written yet; false with a reason when
// writing failed.
bool FlushExitSnapshot(std::string* error);

}  // namespace plat
