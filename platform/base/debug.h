// The debug output: what the device platform calls the kernel debug output.
// Every call is one record on a line of its own: the text goes to the debug log as UTF-8
// as written, with a line end added when it does not end in one (a leading line end is
// kept). Without a log it goes nowhere; the log "-" is stderr. One call is one write:
// lines of two threads never interleave.
#pragma once
#include <string>
#include <string_view>

namespace plat {

void DebugOutput(const char16_t* text);
// Formats with StrPrintf into a 1024-character buffer, then writes like DebugOutput.
void DebugPrintf(const char16_t* format, ...);
// For the platform's own notes (warnings about files, refused peers): UTF-8 as given,
// one record like DebugOutput.
void DebugOutputUtf8(std::string_view text);

// A debug record that is also a warning for the user: the record, and the terminal's
// warning line (warning_tally.h).
void DebugWarning(std::string_view text);

inline constexpr const char* kDebugToStderr = "-";

// Appends every later write to `path` (kDebugToStderr: stderr). Returns false (and says
// why on stderr) when the file cannot be opened.
bool SetDebugLog(const std::string& path);
// Whether `path` can be opened for appending (it is created when missing); the file is
// not kept open. False with the system's reason in *why.
bool CanAppendDebugLog(const std::string& path, std::string* why);
void CloseDebugLog();

// Test seam: while capturing, every write is also appended to an in-memory copy.
void DebugCaptureBegin();
std::string DebugCaptureEnd();  // UTF-8; stops capturing
std::string DebugCaptured();    // UTF-8 so far; keeps capturing

}  // namespace plat
