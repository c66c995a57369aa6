// orvalis-touch --check and --describe, and the driver checks of a run that feeds
// OrvalisView: --check reads the source to its end (a live device until Ctrl-C) without
// OrvalisView and prints the checks as a table or JSON; --describe prints the device as
// its description declares it.
#pragma once
#include <atomic>
#include <ostream>
#include <string>
#include <vector>

#include "tools/touch/checks/driver_checks.h"
#include "tools/touch/record/observed_source.h"
#include "tools/touch/tool_options.h"
#include "tools/touch/touch_source.h"

namespace touchtool {

// The checks' options from the command line (--min-rate, --root at --screen, a script's
// TouchPoints); `stop` tells them when the source was cut off. False with one line
// naming the folder, file or value at fault.
bool MakeCheckOptions(const ToolOptions& options, const std::atomic<bool>* stop,
                      CheckOptions* checks, std::string* error);

// --check over the opened source. Returns 0 when every check passed or did not apply,
// kExitChecksFailed (3) when one failed, 1 when the source could not be read. `also`
// see the events too (a recorder).
int RunCheck(TouchSource* source, const EventObservers& also, std::ostream& out, std::ostream& err,
             const std::atomic<bool>& stop);

// --describe: the device of the opened source.
int RunDescribe(const TouchSource& source, std::ostream& out, std::ostream& err);

// A run that fed OrvalisView: one warning line on `err` per failed check.
void WarnFailedChecks(const DriverChecks& checks, std::ostream& err);

}  // namespace touchtool
