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
  ctl::CtlOptions options;
  plat::ArgReader args(std::vector<std::string>(argv + 1, argv + argc));
  std::string error;
  const std::span<const ctl::CtlOption> tables[] = {ctl::CtlOptionTable()};
  if (!plat::ParseOptions<ctl::CtlOptions>(tables, &args, &options, &error))
    return plat::PrintUsageError(ctl::kProgram, error, {});
  if (options.version) {
    std::fputs(plat::VersionLine(ctl::kProgram).c_str(), stdout);
    return ctl::kCtlOk;
  }
  if (options.help) {
    ctl::PrintCtlHelp(stdout);
    return ctl::kCtlOk;
  }
  return Finished(ctl::RunCtlCommand(options.className, args.Rest()));
}
