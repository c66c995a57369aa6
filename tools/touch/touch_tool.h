// orvalis-touch as a function, so that tests run it in process: parses the command line,
// runs its subcommand (feed: the source into "TouchInput") and returns the exit code (0 success, 1
// failure, also when no one read the messages, 2 wrong usage, 130 when `stop` ended the source).
// Failures are one line on `err` that names the file and line at fault.
#pragma once
#include <atomic>
#include <ostream>
#include <string>
#include <vector>

#include "platform/base/command_line.h"

namespace touchtool {

inline constexpr const char* kProgram = "orvalis-touch";
inline constexpr int kExitOk = plat::kExitSuccess;
inline constexpr int kExitFailed = plat::kExitFailure;
inline constexpr int kExitUsage = plat::kExitUsage;
inline constexpr int kExitInterrupted = plat::kExitInterrupted;

// `args` without the program name. `stop` ends the source early (a signal): the contacts
// still down are lifted before the tool returns kExitInterrupted.
int RunTouchTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const std::atomic<bool>& stop);

}  // namespace touchtool
