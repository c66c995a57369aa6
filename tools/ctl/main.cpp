// orvalis-ctl: talks to a running OrvalisView through its message port.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/stop_request.h"
#include "platform/base/warning_tally.h"
#include "tools/ctl/commands.h"

namespace {

// The command's code, or the shell's code for the signal that stopped it.
int Finished(int code) {
  return plat::StopExitCode(code);
}

}  // namespace

int main(int argc, char** argv) {
  plat::SetWarningProgram(ctl::kProgram);
  plat::StopOnSignals();
  std::string className = ctl::kDefaultClass;
  plat::ArgReader args(std::vector<std::string>(argv + 1, argv + argc));
  std::string error;
  while (args.More()) {
    const std::string arg = args.Next();
    if (arg == "--help" || arg == "-h" || arg == "--version") {
      if (!args.NoValue(&error)) return plat::PrintUsageError(ctl::kProgram, error, {});
      if (arg == "--version")
        std::fputs(plat::VersionLine(ctl::kProgram).c_str(), stdout);
      else
        ctl::PrintCtlHelp(stdout);
      return ctl::kCtlOk;
    }
    if (arg == "--class") {
      if (!args.Value("a NAME", &className, &error))
        return plat::PrintUsageError(ctl::kProgram, error, {});
      if (className.empty())
        return plat::PrintUsageError(ctl::kProgram, "--class needs a NAME", "it is empty");
    } else if (arg.size() > 1 && arg[0] == '-') {
      return plat::PrintUsageError(ctl::kProgram, "unknown option \"" + arg + "\"", {});
    } else {
      std::vector<std::string> command{arg};
      const std::vector<std::string> rest = args.Rest();
      command.insert(command.end(), rest.begin(), rest.end());
      return Finished(ctl::RunCtlCommand(className, command));
    }
  }
  return Finished(ctl::RunCtlCommand(className, {}));
}
