// orvalis-touch guide: a plan of touches validated against a source (a live device, a
// recording, a touch script). Prints one line per step as it ends, the validators'
// table and the calibration; --json and --report write the same for programs and for a
// bug report. Exit 0, kExitChecksFailed (3) when a step failed, 1 on errors, 2 on usage.
#pragma once
#include <atomic>
#include <ostream>
#include <string>
#include <vector>

#include "tools/touch/guide/device_space.h"
#include "tools/touch/guide/guide_prompter.h"
#include "tools/touch/tool_options.h"

namespace touchtool {

struct GuideOptions {
  bool help = false;
  std::string planPath;        // empty: the default plan
  std::string reportDir;       // --report
  std::string jsonPath;        // --json, "-" for stdout
  std::string thresholdsPath;  // --thresholds
  SizeMm sizeMm;               // --size-mm, for a device without resolution
};

// The guide's own options from `args` (after "guide"); the source's (--device,
// --replay with --desc and --device-index, --script) go to `source`. False with the
// reason for wrong usage.
bool ParseGuideOptions(const std::vector<std::string>& args, GuideOptions* guide,
                       ToolOptions* source, std::string* error);
const char* GuideUsage();

// Runs the plan over the source. `prompter` (null: none) is told each step and verdict.
int RunGuide(const GuideOptions& guide, const ToolOptions& source, GuidePrompter* prompter,
             std::ostream& out, std::ostream& err, const std::atomic<bool>& stop);

// The whole subcommand: parses `args` and runs, printing usage errors as the tool does.
int RunGuideCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    const std::atomic<bool>& stop);

}  // namespace touchtool
