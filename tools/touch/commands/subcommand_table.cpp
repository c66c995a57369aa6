// The subcommands of orvalis-touch, in --help order, and the options they all share.
#include "tools/touch/commands/subcommand.h"
#include "tools/touch/guide_command.h"

namespace touchtool {

namespace {

constexpr ToolOption kCommonOptions[] = {
    {"--help", nullptr, nullptr, "this text (after a subcommand: its own)",
     plat::SetTrue<&ToolOptions::help>, true},
    {"-h", nullptr, nullptr, nullptr, plat::SetTrue<&ToolOptions::help>, true},
    {"--version", nullptr, nullptr, "the program's version", plat::SetTrue<&ToolOptions::version>,
     true},
};

constexpr ToolOption kModeSynonyms[] = {
    {"--check", nullptr, nullptr, nullptr, plat::SetTrue<&ToolOptions::check>},
    {"--describe", nullptr, nullptr, nullptr, plat::SetTrue<&ToolOptions::describe>},
};

std::span<const OptionTable> CommonTables() {
  static const OptionTable tables[] = {CommonOptions()};
  return tables;
}

constexpr unsigned kReadable = kTakesDevice | kTakesReplay | kTakesScript;

const Subcommand kSubcommands[] = {
    {"feed", "[OPTIONS] SOURCE",
     "send the source's frames to OrvalisView's \"TouchInput\" and check the\n"
     "driver on the way (the default)",
     FeedTables, kReadable | kTakesSend, nullptr, nullptr, RunFeedCommand, nullptr},
    {"check", "[OPTIONS] SOURCE|FILE",
     "read the source to its end without OrvalisView and print the driver checks:\n"
     "each one's figure, threshold and verdict (pass, warn, fail, n/a); not a\n"
     "touch device or no events: exit 1",
     CheckTables, kReadable, TakeSourceFile, ValidateCheck, RunCheckCommand, nullptr},
    {"describe", "SOURCE|FILE",
     "print the device as its description declares it: ids, properties,\n"
     "slots, axes and the size in millimetres",
     DescribeTables, kTakesDevice | kTakesReplay, TakeSourceFile, nullptr, RunDescribeCommand,
     nullptr},
    {"record", "[OPTIONS] SOURCE FILE",
     "write the events the source gives to FILE without sending them\n"
     "(with --feed: send them too)",
     RecordTables, kReadable, TakeRecordFile, ValidateRecord, RunFeedCommand, nullptr},
    {"send", "[OPTIONS] POINT...|--bytes N",
     "one message of these points (1 to 16), or of N zero bytes (0 to 704)", SendTables, kTakesSend,
     nullptr, nullptr, RunFeedCommand, nullptr},
    {"guide", "[--plan FILE] [--report DIR] [--json FILE] [--thresholds FILE] ... SOURCE",
     "validate a plan of touches against the source, fit the calibration\n"
     "(guide --help for its options)",
     CommonTables, kReadable, nullptr, nullptr, nullptr, RunGuideCommand},
    {"list", "", "every evdev device that can touch: path, kind, slots, size and name", ListTables,
     kTakesNone, nullptr, nullptr, RunListCommand, nullptr},
};

}  // namespace

OptionTable CommonOptions() {
  return kCommonOptions;
}

OptionTable ModeSynonyms() {
  return kModeSynonyms;
}

std::span<const Subcommand> Subcommands() {
  return kSubcommands;
}

const Subcommand* FindSubcommand(const std::string& name) {
  for (const Subcommand& command : kSubcommands)
    if (name == command.name) return &command;
  return nullptr;
}

}  // namespace touchtool
