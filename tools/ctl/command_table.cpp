// The command table of orvalis-ctl and the dispatch of one command line.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/command_line.h"
#include "tools/ctl/commands.h"

namespace ctl {

namespace {

// Maps command words to functions and runs one command line against that map. The help text,
// RunCtlCommand and the line check of play all read these rows, so a new row reaches all of them.
// Row order is also the order in the help. Script steps come back in through RunCtlCommand, except
// gesture lines, which play sends itself.
const CtlCommand kCommands[] = {
    {"wait", "[--timeout S]", "wait until a window of the class exists (default 10 s)", CmdWait},
    {"post", "MSG [W [L]]", "post a message (accepted: 0x0010 and 0x8000-0xBFFF)", CmdPost},
    {"close", "", "send the close request, as the caption's close box does", CmdClose},
    {"snapshot", "[--client] FILE", "write the screen (or the main window's client area) as PNG",
     CmdSnapshot},
    {"text", "ID", "print the text of the main window's child ID (102: the DataReadout)", CmdText},
    {"gesture", "KIND X Y [flags=F] [args=A] [inst=I] [seq=S]",
     "deliver one gesture message (KIND: a number or BEGIN, END, PAN, ROTATE, SCROLL, HOLD, "
     "SELECT, DSELECT, DM)",
     CmdGesture},
    {"touch", "POINT...", "one frame of contacts for the gesture engine (screen pixels)", CmdTouch},
    {"play", "FILE", "run a script of these commands, 'sleep MS' lines and # comments", CmdPlay},
};

// -h sets the same flag as --help and has no help text of its own.
constexpr CtlOption kOptions[] = {
    {"--class", "NAME", "a NAME", "the window class to talk to (default \"OrvalisViewClass\")",
     plat::SetNonEmpty<&CtlOptions::className>},
    {"--help", nullptr, nullptr, "show this help", plat::SetTrue<&CtlOptions::help>, true},
    {"-h", nullptr, nullptr, nullptr, plat::SetTrue<&CtlOptions::help>, true},
    {"--version", nullptr, nullptr, "show the program's version",
     plat::SetTrue<&CtlOptions::version>, true},
};

}  // namespace

std::span<const CtlOption> CtlOptionTable() {
  return kOptions;
}

void PrintCtlHelp(std::FILE* out) {
  std::fprintf(out,
               "usage: orvalis-ctl [--class NAME] COMMAND [ARGS]\n"
               "Talks to a running OrvalisView through its message port.\n\n"
               "options:\n%s\n"
               "commands:\n",
               plat::OptionHelp(std::span<const CtlOption>(kOptions), 16).c_str());
  for (const CtlCommand& c : kCommands) {
    // The separating space is added only when there are arguments, so "close" prints without a
    // trailing blank.
    std::string line = std::string(c.name) + (c.usage[0] != '\0' ? " " : "") + c.usage;
    std::fprintf(out, "  %s\n      %s\n", line.c_str(), c.help);
  }
  std::fprintf(out,
               "\nNumbers are decimal or 0x hexadecimal. Options that take a value accept"
               " --name=value\nas well as --name value. Exit status: 0 success, 1 failure,"
               " 2 wrong usage,\n130 or 143 stopped by SIGINT or SIGTERM.\n");
}

// The rows are static: the pointer stays valid for the whole run and the caller must not free it.
const CtlCommand* CtlCommands(std::size_t* count) {
  *count = sizeof kCommands / sizeof kCommands[0];
  return kCommands;
}

// Returns the command's own exit code; names must match exactly, with no abbreviations.
int RunCtlCommand(const std::string& className, const std::vector<std::string>& args) {
  if (args.empty()) return plat::PrintUsageError(kProgram, "no command given", {});
  for (const CtlCommand& c : kCommands) {
    if (args[0] != c.name) continue;
    // Help is recognised only as the sole argument: "post --help" prints the usage and sends
    // nothing, while "post --help 1" goes to the command as ordinary arguments.
    if (args.size() == 2 && (args[1] == "--help" || args[1] == "-h")) {
      std::printf("usage: orvalis-ctl [--class NAME] %s %s\n  %s\n", c.name, c.usage, c.help);
      return kCtlOk;
    }
    // The command name is dropped here, so a command sees its first real argument at index 0.
    return c.run(className, std::vector<std::string>(args.begin() + 1, args.end()));
  }
  return plat::PrintUsageError(kProgram, "unknown command \"" + args[0] + "\"", {});
}

}  // namespace ctl
