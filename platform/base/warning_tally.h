// The warnings the programs show on the terminal, each "PROGRAM: warning: TEXT". A text
// given again within a run is not printed again; at the exit it is printed once more
// with its count ("... (124 times)"), so that a flood of the same complaint costs the
// user two lines.
#pragma once
#include <string_view>

namespace plat {

// The PROGRAM of warnings given without one (the platform's own, the gesture warnings);
// until it is set, the name the program was started by.
void SetWarningProgram(std::string_view program);

// Writes "PROGRAM: warning: TEXT\n" to stderr the first time; later calls with the same
// text only count. Line ends around TEXT are dropped; control characters in it are
// echoed as \xNN. Only the first of a text allocates: safe on the paths that handle
// every packet.
void Warning(std::string_view text);
void Warning(const char16_t* text);
void ProgramWarning(std::string_view program, std::string_view text);

// Prints each warning that came more than once with its count; the counts start again.
// Runs by itself at exit (atexit) once any warning was given.
void ReportRepeatedWarnings();

}  // namespace plat
