// orvalis-touch check: the source read to its end without OrvalisView, and the driver
// checks printed as a table or JSON.
#include <memory>

#include "tools/touch/check_command.h"
#include "tools/touch/checks/check_controls.h"
#include "tools/touch/commands/subcommand.h"
#include "tools/touch/record/recorder.h"
#include "tools/touch/touch_source.h"
#include "tools/touch/touch_tool.h"

namespace touchtool {

namespace {

constexpr std::uint64_t kMaxRateHz = 100000;

// --min-rate wins over a thresholds file's min-rate.
bool SetMinRate(const ToolOption& row, ToolOptions* options, const std::string& value,
                std::string* error) {
  if (!plat::SetNumber<&ToolOptions::minRateHz>(row, options, value, error)) return false;
  options->checkControls.minRateGiven = true;
  return true;
}

// --strict, --skip, --only, --thresholds.
bool SetControl(const ToolOption& row, ToolOptions* options, const std::string& value,
                std::string* error) {
  bool taken = false;
  return ParseCheckControl(row.name, value, &options->checkControls, &taken, error);
}

// Which checks run and what they compare with: those of a feeding run too.
constexpr ToolOption kCheckFigures[] = {
    {"--min-rate", "HZ", "a rate", "the lowest report rate of a moving finger that passes (60)",
     SetMinRate, false, 1, kMaxRateHz, " Hz"},
    {"--strict", nullptr, nullptr, "a check's warning fails it", SetControl},
    {"--skip", "NAME,...", "check names", "leave these checks out", SetControl},
    {"--only", "NAME,...", "check names", "run only these checks", SetControl},
    {"--thresholds", "FILE", "a file name", "name=value lines setting the checks' thresholds",
     SetControl},
    {"--root", "DIR", "a folder name",
     "check contact sizes against ContactsMin..ContactsMax of that\n"
     "device root's settings, at --screen",
     plat::SetNonEmpty<&ToolOptions::rootDir>},
};

constexpr ToolOption kCheckOwn[] = {
    {"--json", "FILE", "a file name (- for stdout)",
     "the checks as JSON in FILE (- for stdout, and then no table)",
     plat::SetNonEmpty<&ToolOptions::jsonPath>},
    {"--report", "DIR", "a folder name",
     "report.html (the checks, report intervals, each contact's\n"
     "path and sizes, failures marked), report.json and session.yml\n"
     "(the events read, for --replay) in DIR",
     plat::SetNonEmpty<&ToolOptions::reportDir>},
};

int Fail(std::ostream& err, const std::string& text) {
  err << plat::ErrorLine(kProgram, text, {});
  return kExitFailed;
}

}  // namespace

OptionTable CheckOptionsTable() {
  return kCheckFigures;
}

std::span<const OptionTable> CheckTables() {
  static const OptionTable tables[] = {CommonOptions(), SourceOptions(), kCheckOwn,
                                       CheckOptionsTable(), RecordOptions()};
  return tables;
}

bool ValidateCheck(const ToolOptions& options, std::string* error) {
  return ValidateRecordFile(options, error);
}

int RunCheckCommand(const ToolOptions& options, const ToolIo& io) {
  TouchSource source;
  if (const int code = source.Open(options, io.err); code != kExitOk) return code;
  // check records what it checks with --record.
  std::unique_ptr<Recorder> recorder;
  EventObservers also;
  std::string error;
  if (!options.recordPath.empty()) {
    recorder = MakeRecorder(options.recordPath, options.recordFormat, &error);
    if (!recorder) return Fail(io.err, error);
    also.push_back(recorder.get());
  }
  const int code = RunCheck(&source, also, io.out, io.err, io.stop);
  // The check has said why it failed; the recording is kept as FILE.partial then.
  std::string note;
  if (recorder && !CloseRecording(recorder.get(), code != kExitFailed, &note, &error))
    return Fail(io.err, error);
  return code;
}

}  // namespace touchtool
