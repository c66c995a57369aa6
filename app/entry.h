// The program's life on the GUI thread: start-up, the message loop and the teardown.
#pragma once
#include <cstdint>
#include <string>

#include "app/live_view.h"
#include "app/viewer.h"

// Decides companion mode before anything else starts: on when a companion tool already
// created "OrvalisAutoData" (the handle then stays open), else off.
Companion DetectCompanion();
// Takes "OrvalisViewClass" for this process before anything is shown. False, after one
// error line, when another OrvalisView already serves it; the other one is not touched.
bool ClaimWindowClass();
// Registers "OrvalisViewClass" and, only when that succeeds, creates the DrawingKit.
std::uint32_t RegisterWindowClass(Viewer& viewer, std::uint32_t instance);
// Creates the main window and the DataReadout, shows or hides the DataReadout and has the
// main window painted at once. 0 only when the main window can't be created.
std::uint32_t CreateMainWindow(Viewer& viewer, std::uint32_t instance);

// The command-line options the start-up uses: the gesture engine's metrics file and the
// live view.
struct EntryOptions {
  std::string gestureMetricsFile;
  LiveViewOptions live;
};

// Start-up, message loop and teardown of a viewer made here. Returns the exit code: the
// quit message's after a normal run, 1 when start-up failed (after one line on stderr
// naming what failed).
int ProgramEntry(std::uint32_t instance, const EntryOptions& options);
