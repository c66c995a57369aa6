// orvalis-touch record: the events the source gives, written to a file (evemu or
// libinput record YAML); with --feed also sent to OrvalisView.
#include "tools/touch/commands/subcommand.h"
#include "tools/touch/record/recorder.h"

namespace touchtool {

namespace {

bool SetRecordFormat(const ToolOption&, ToolOptions* options, const std::string& v,
                     std::string* error) {
  if (v != "evemu" && v != "yaml") {
    *error = "--record-format: \"" + v + "\" is not evemu or yaml";
    return false;
  }
  options->recordFormat = v == "yaml" ? RecordFormat::kLibinputYaml : RecordFormat::kEvemu;
  options->recordFormatGiven = true;
  return true;
}

constexpr ToolOption kRecordOptions[] = {
    {"--record", "FILE", "a file name",
     "write the events the source gives to FILE (a live device\n"
     "until Ctrl-C); record takes FILE without the option too",
     plat::SetNonEmpty<&ToolOptions::recordPath>},
    {"--record-format", "F", "evemu or yaml",
     "evemu (the default, as evemu-record writes it) or yaml (as\n"
     "libinput record writes it)",
     SetRecordFormat},
};

constexpr ToolOption kRecordOwn[] = {
    {"--feed", nullptr, nullptr, "send to OrvalisView as well", plat::SetTrue<&ToolOptions::feed>},
};

}  // namespace

OptionTable RecordOptions() {
  return kRecordOptions;
}

std::span<const OptionTable> RecordTables() {
  static const OptionTable tables[] = {CommonOptions(), SourceOptions(), RecordOptions(),
                                       kRecordOwn,      FeedOptions(),   CheckOptionsTable()};
  return tables;
}

bool CloseRecording(Recorder* recorder, bool sourceOk, std::string* sourceError,
                    std::string* error) {
  if (sourceOk) return recorder->Close(error);
  std::string kept;
  if (!recorder->CloseUnfinished(&kept, error)) return false;
  *sourceError += " (what was read is kept in " + kept + ")";
  return true;
}

bool TakeRecordFile(const std::string& arg, ToolOptions* options, std::string* error) {
  if (!options->recordPath.empty()) {
    *error = "record writes one file, not \"" + options->recordPath + "\" and \"" + arg + "\"";
    return false;
  }
  options->recordPath = arg;
  return true;
}

bool ValidateRecordFile(const ToolOptions& options, std::string* error) {
  if (options.recordPath.empty()) {
    if (options.recordFormatGiven || options.feed) {
      *error = std::string(options.feed ? "--feed" : "--record-format") + " goes with --record";
      return false;
    }
    return true;
  }
  if (options.source == SourceKind::kReplay && options.recordPath == options.path) {
    *error = "--record " + options.recordPath + ": the file being replayed";
    return false;
  }
  return true;
}

bool ValidateRecord(const ToolOptions& options, std::string* error) {
  if (options.recordPath.empty()) {
    *error = "record needs the FILE to write";
    return false;
  }
  if (!ValidateRecordFile(options, error)) return false;
  if (!FeedsViewer(options) && (options.gestures || options.companion)) {
    *error = std::string(options.gestures ? "--gestures" : "--companion") +
             " feeds OrvalisView: a recording run does that with --feed";
    return false;
  }
  return true;
}

}  // namespace touchtool
