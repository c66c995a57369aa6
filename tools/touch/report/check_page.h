// The report page of a driver check run: the checks with their verdicts, and plots of the
// report intervals, each contact's path, the contacts' sizes over time, with each failed
// check's first occurrence marked.
#pragma once
#include <string>

#include "tools/touch/checks/check_result.h"
#include "tools/touch/guide/session_touches.h"

namespace touchtool {

// Plot ids: "plot-intervals", "plot-paths", "plot-sizes".
std::string CheckPage(const CheckReport& report, const SessionTouches& touches,
                      const std::string& deviceDescription);

}  // namespace touchtool
