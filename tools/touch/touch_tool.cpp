/*
 * Turns a command line into an exit code: a subcommand with its own runLine gets the raw arguments
 * after its name, and the others go through the shared option parser before their run.
 */
#include "tools/touch/touch_tool.h"

#include "tools/touch/commands/subcommand.h"
#include "tools/touch/tool_options.h"

namespace touchtool {

int RunTouchTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const std::atomic<bool>& stop) {
  if (const Subcommand* own = args.empty() ? nullptr : FindSubcommand(args[0]);
      own && own->runLine) {
    return own->runLine(std::vector<std::string>(args.begin() + 1, args.end()), out, err, stop);
  }
  ToolOptions options;
  std::string error;
  if (!ParseToolOptions(args, &options, &error)) {
    err << plat::ErrorLine(kProgram, error, {}) << plat::UsageHint(kProgram);
    return kExitUsage;
  }
  if (options.help) {
    out << (options.command ? SubcommandUsage(*options.command) : ToolUsage());
    return kExitOk;
  }
  if (options.version) {
    out << plat::VersionLine(kProgram);
    return kExitOk;
  }
  // Dereferenced unchecked: a parse that succeeds without help or version must have set the
  // command.
  return options.command->run(options, ToolIo{out, err, stop});
}

}  // namespace touchtool
