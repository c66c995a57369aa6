// The subcommands of orvalis-touch, one row each: a name, its options table and what it
// does with the source. A new subcommand is a row in subcommand_table.cpp and a file of
// its own in this folder.
#pragma once
#include <atomic>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "platform/base/command_line.h"
#include "tools/touch/tool_options.h"

namespace touchtool {

class Recorder;
using ToolOption = plat::Option<ToolOptions>;
using OptionTable = std::span<const ToolOption>;

// Where a subcommand writes and what ends it early.
struct ToolIo {
  std::ostream& out;
  std::ostream& err;
  const std::atomic<bool>& stop;
};

// Which sources a subcommand takes.
enum SourceMask : unsigned {
  kTakesDevice = 1u << 0,
  kTakesReplay = 1u << 1,
  kTakesScript = 1u << 2,
  kTakesSend = 1u << 3,
  kTakesNone = 1u << 4,  // runs without a source (list)
};

struct Subcommand {
  const char* name;
  const char* synopsis;                      // after "orvalis-touch NAME", for --help
  const char* help;                          // one line, for the list of subcommands
  std::span<const OptionTable> (*tables)();  // its options, shared tables included
  unsigned sources;                          // SourceMask bits
  // What an argument that is not an option is: null when none is taken. False with a
  // reason; called once per such argument.
  bool (*positional)(const std::string& arg, ToolOptions* options, std::string* error);
  // The rules between options that the tables cannot say; null when there are none.
  bool (*validate)(const ToolOptions& options, std::string* error);
  int (*run)(const ToolOptions& options, const ToolIo& io);
  // A subcommand that reads its own command line (everything after its name) instead
  // of the tables; null for the others.
  int (*runLine)(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const std::atomic<bool>& stop);
};

// The table, in --help order; the first row is the default.
std::span<const Subcommand> Subcommands();
const Subcommand* FindSubcommand(const std::string& name);

// The tables the subcommands share (source_options.cpp, check_options.cpp, feed.cpp).
OptionTable CommonOptions();      // --help, --version
OptionTable SourceOptions();      // --device, --replay, --script and their modifiers
OptionTable CheckOptionsTable();  // the figures the driver checks use
OptionTable FeedOptions();        // sending to OrvalisView
OptionTable RecordOptions();      // --record and its format
OptionTable ModeSynonyms();       // --check, --describe: the older form

// The sources: exactly one, of a kind `command` takes, and the options that go with it.
bool CheckSource(const Subcommand& command, const ToolOptions& options, std::string* error);
// A file named without an option: a character device is a live device, anything else a
// recording.
bool TakeSourceFile(const std::string& arg, ToolOptions* options, std::string* error);

// The subcommands, one file each: their tables and runs. feed, send and a recording
// run share one pipeline (feed.cpp).
std::span<const OptionTable> FeedTables();
int RunFeedCommand(const ToolOptions& options, const ToolIo& io);

std::span<const OptionTable> SendTables();
// send POINT... or send --bytes N: the rest of the command line.
bool TakeSendArguments(const std::vector<std::string>& rest, ToolOptions* options,
                       std::string* error);

std::span<const OptionTable> RecordTables();
// A recording is put in place when its source ended well (or was stopped); after a
// failed one, what was read stays in FILE.partial, and `sourceError` says so.
bool CloseRecording(Recorder* recorder, bool sourceOk, std::string* sourceError,
                    std::string* error);
bool TakeRecordFile(const std::string& arg, ToolOptions* options, std::string* error);
bool ValidateRecord(const ToolOptions& options, std::string* error);
// --record beside what it records: a real file name, never the file replayed, and the
// format only with it.
bool ValidateRecordFile(const ToolOptions& options, std::string* error);

std::span<const OptionTable> CheckTables();
bool ValidateCheck(const ToolOptions& options, std::string* error);
int RunCheckCommand(const ToolOptions& options, const ToolIo& io);

std::span<const OptionTable> DescribeTables();
int RunDescribeCommand(const ToolOptions& options, const ToolIo& io);

std::span<const OptionTable> ListTables();
int RunListCommand(const ToolOptions& options, const ToolIo& io);

}  // namespace touchtool
