#include "tools/touch/tool_options.h"

#include <string>

#include "platform/base/command_line.h"
#include "tools/touch/commands/subcommand.h"

namespace touchtool {

namespace {

// Every table of every subcommand, each once, and the older mode options: what the
// older form, without a subcommand, reads.
std::vector<OptionTable> AllTables() {
  std::vector<OptionTable> all;
  auto add = [&all](OptionTable table) {
    for (OptionTable t : all)
      if (t.data() == table.data()) return;
    all.push_back(table);
  };
  for (const Subcommand& command : Subcommands())
    for (OptionTable table : command.tables()) add(table);
  add(ModeSynonyms());
  return all;
}

bool InTables(std::span<const OptionTable> tables, const ToolOption* row) {
  for (OptionTable table : tables)
    for (const ToolOption& r : table)
      if (&r == row) return true;
  return false;
}

// The subcommand the older form names with its options, which must all be its own.
const Subcommand* OlderFormCommand(const ToolOptions& options,
                                   const std::vector<const ToolOption*>& given,
                                   std::string* error) {
  if (options.check && options.describe) {
    *error = "--check and --describe go one at a time";
    return nullptr;
  }
  const bool send =
      options.source == SourceKind::kSendPoints || options.source == SourceKind::kSendBytes;
  const Subcommand* command = FindSubcommand(options.check                 ? "check"
                                             : options.describe            ? "describe"
                                             : !options.recordPath.empty() ? "record"
                                             : send                        ? "send"
                                                                           : "feed");
  if (!ValidateRecordFile(options, error)) return nullptr;
  const OptionTable synonyms = ModeSynonyms();
  for (const ToolOption* row : given) {
    if (InTables(std::span<const OptionTable>(&synonyms, 1), row) ||
        InTables(command->tables(), row))
      continue;
    *error = std::string(row->name) + " does not go with " + command->name;
    return nullptr;
  }
  return command;
}

// The row of the option Next() returned, its value applied; null with a reason.
const ToolOption* TakeOption(plat::ArgReader* reader, const Subcommand* named,
                             std::span<const OptionTable> all, ToolOptions* options,
                             std::string* error) {
  const std::string name = reader->Next();
  const ToolOption* row = plat::FindOption<ToolOptions>(named ? named->tables() : all, name);
  if (!row) {
    *error = named && plat::FindOption<ToolOptions>(all, name)
                 ? name + " does not go with " + named->name
                 : "unknown argument \"" + name + "\"";
    return nullptr;
  }
  return plat::ApplyOption(*row, reader, options, error) ? row : nullptr;
}

// What follows send: its points or bytes, or --help alone.
bool TakeSendLine(const std::vector<std::string>& rest, ToolOptions* options, std::string* error) {
  if (rest.size() == 1 && (rest[0] == "--help" || rest[0] == "-h")) {
    options->help = true;
    return true;
  }
  return TakeSendArguments(rest, options, error);
}

std::string Indented(const char* text, std::size_t indent) {
  std::string out(indent, ' ');
  for (const char* c = text; *c; ++c) {
    out += *c;
    if (*c == '\n') out.append(indent, ' ');
  }
  return out + "\n";
}

// "feed, send and record": the subcommands whose options include `table`.
std::string UsersOf(OptionTable table) {
  std::vector<const char*> names;
  for (const Subcommand& command : Subcommands()) {
    for (OptionTable t : command.tables())
      if (t.data() == table.data()) names.push_back(command.name);
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

constexpr const char* kAbout =
    "Writes raw touch frames into the message queue \"TouchInput\" of OrvalisView,\n"
    "one message of TouchPoints per frame, and checks the driver on the way: each\n"
    "check that fails is a warning when the source ends.\n";

constexpr const char* kPoints =
    "POINT is x=..,y=..,id=..,flags=..,mask=..,cx=..,cy=..,time=..,src=.. in TouchPoint\n"
    "units (quarter pixels); fields left out are 0; flags is a number or names joined\n"
    "with + (MV DN UP IR PR NC PN PM CL SM), e.g. flags=DN or flags=MV+PR.\n";

constexpr const char* kClosing =
    "Options that take a value accept --name=value as well as --name value. The older\n"
    "form with --check, --describe or --record in place of the subcommand works too.\n"
    "\n"
    "exit status: 0 success, 1 failure (also when OrvalisView read none of the\n"
    "messages), 2 wrong usage, 3 a driver check failed (check), 130 interrupted\n"
    "(Ctrl-C: the contacts still down are lifted first)\n";

}  // namespace

bool FeedsViewer(const ToolOptions& options) {
  return options.recordPath.empty() || options.feed;
}

std::string ToolUsage() {
  std::string text = "usage: orvalis-touch [COMMAND] [OPTIONS] SOURCE\n";
  text += kAbout;
  text += "\ncommands:\n";
  for (const Subcommand& command : Subcommands()) {
    text +=
        std::string("  ") + command.name + (*command.synopsis ? " " : "") + command.synopsis + "\n";
    text += Indented(command.help, 6);
  }
  text += "\nsources:\n" + plat::OptionHelp(SourceOptions());
  text += std::string("\n") + kPoints;
  text += "\noptions:\n" + plat::OptionHelp(CommonOptions());
  std::vector<const void*> shown = {CommonOptions().data(), SourceOptions().data()};
  for (const Subcommand& command : Subcommands()) {
    for (OptionTable table : command.tables()) {
      bool seen = false;
      for (const void* d : shown) seen = seen || d == table.data();
      if (seen || table.empty()) continue;
      shown.push_back(table.data());
      text += "\noptions of " + UsersOf(table) + ":\n" + plat::OptionHelp(table);
    }
  }
  return text + "\n" + kClosing;
}

std::string SubcommandUsage(const Subcommand& command) {
  std::string text = std::string("usage: orvalis-touch ") + command.name +
                     (*command.synopsis ? " " : "") + command.synopsis + "\n";
  text += Indented(command.help, 2);
  for (OptionTable table : command.tables()) {
    const bool sources = table.data() == SourceOptions().data();
    if (sources && command.sources == kTakesSend) continue;
    text += sources                                  ? "\nsources:\n"
            : table.data() == CommonOptions().data() ? "\noptions:\n"
                                                     : "\n";
    text += plat::OptionHelp(table);
  }
  return text;
}

bool ParseToolOptions(const std::vector<std::string>& args, ToolOptions* options,
                      std::string* error) {
  *options = ToolOptions{};
  plat::ArgReader reader(args);
  const Subcommand* named = args.empty() ? nullptr : FindSubcommand(args[0]);
  if (named) reader.Next();
  const std::vector<OptionTable> all = AllTables();
  const Subcommand* send = FindSubcommand("send");
  std::vector<const ToolOption*> given;
  // send takes the rest of the line.
  if (named == send && !TakeSendLine(reader.Rest(), options, error)) return false;
  while (named != send && reader.More() && !options->help && !options->version) {
    if (reader.PeekOption()) {
      const ToolOption* row = TakeOption(&reader, named, all, options, error);
      if (!row) return false;
      given.push_back(row);
      continue;
    }
    const std::string arg = reader.Next();
    if (arg == "send" && (!named || named == FindSubcommand("feed"))) {
      // The options before it are feed's; the older form may have named another mode.
      if (named) named = send;
      if (!TakeSendArguments(reader.Rest(), options, error)) return false;
      break;
    }
    if (!named || !named->positional) {
      *error = "unknown argument \"" + arg + "\"";
      return false;
    }
    if (!named->positional(arg, options, error)) return false;
  }
  options->command = named;
  if (options->help || options->version) return true;  // nothing else is looked at
  if (!named && !(options->command = OlderFormCommand(*options, given, error))) return false;
  if (!CheckSource(*options->command, *options, error)) return false;
  return !options->command->validate || options->command->validate(*options, error);
}

}  // namespace touchtool
