// orvalis-touch as a function, so that tests run it in process: parses the command line,
// runs the source into "TouchInput" and returns the exit code (0 success, 1 failure,
// 2 wrong usage). Failures are one line on `err` that names the file and line at fault.
#pragma once
#include <atomic>
#include <ostream>
#include <string>
#include <vector>

namespace touchtool {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// `args` without the program name. `stop` ends a live device source.
int RunTouchTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const std::atomic<bool>& stop);

}  // namespace touchtool
