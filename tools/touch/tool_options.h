// The command line of orvalis-touch: the subcommand and everything its options set.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "protocol/orvalis_protocol.h"
#include "tools/touch/checks/check_controls.h"
#include "tools/touch/record/record_format.h"
#include "tools/touch/screen_size.h"

namespace touchtool {

struct Subcommand;

// kReplay: --replay (or its older name --evemu), a recording in any format.
enum class SourceKind { kNone, kDevice, kReplay, kScript, kSendPoints, kSendBytes };

struct ToolOptions {
  const Subcommand* command = nullptr;  // feed when none is named
  bool help = false;
  bool version = false;
  bool companion = false;
  std::uint32_t waitWindowS = 10;
  bool gestures = false;
  ScreenSize screen;
  bool screenGiven = false;  // --screen: else the running view's size
  std::string className = kWindowClassName;
  SourceKind source = SourceKind::kNone;
  std::string path;      // --device, --replay, --script
  std::string descPath;  // --desc
  bool fast = false;
  int deviceIndex = -1;    // --device-index: the device of a YAML recording; -1 the first screen
  std::string deviceName;  // --device-name: the touch device whose name holds this text
  bool verbose = false;
  std::string recordPath;  // --record: write the events read here
  RecordFormat recordFormat = RecordFormat::kEvemu;
  bool recordFormatGiven = false;
  bool feed = false;                // --feed: with --record, also send to OrvalisView
  std::vector<std::string> points;  // send POINT…
  std::uint32_t bytes = 0;          // send --bytes N
  // The older spellings of check and describe, as options.
  bool check = false;
  bool describe = false;
  std::string jsonPath;          // --json: the checks as JSON there, "-" for stdout
  std::string reportDir;         // --report: with --check, a report page and the session there
  std::uint32_t minRateHz = 60;  // --min-rate
  std::string rootDir;           // --root: size-range against that device root's contact sizes
  CheckControls checkControls;   // --strict, --skip, --only, --thresholds
};

// Whether the run sends messages to OrvalisView: always, except a recording run without
// --feed, which only writes its file.
bool FeedsViewer(const ToolOptions& options);

// The subcommand first ("check --replay F"), or the older form with options alone
// ("--check --replay F"), which picks the same subcommand. False with a reason for wrong
// usage (exit code 2).
bool ParseToolOptions(const std::vector<std::string>& args, ToolOptions* options,
                      std::string* error);
// --help: the subcommands, the sources and every subcommand's options.
std::string ToolUsage();
// COMMAND --help.
std::string SubcommandUsage(const Subcommand& command);

}  // namespace touchtool
