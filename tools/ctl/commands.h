// The commands of orvalis-ctl. Each command is a function that takes the window class
// to talk to and its own arguments (the command name itself not included) and returns
// the exit code: 0 success, 1 failure (one line on stderr naming what failed), 2 wrong
// usage. `play` runs script lines through RunCtlCommand, so every command of the table
// is available to scripts too.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/port/port.h"
#include "protocol/orvalis_protocol.h"

namespace ctl {

using CtlCommandFn = int (*)(const std::string& className, const std::vector<std::string>& args);

// One row of the dispatch table.
struct CtlCommand {
  const char* name;   // the word on the command line, e.g. "post"
  const char* usage;  // the arguments, for --help, e.g. "MSG [W [L]]"
  const char* help;   // one line on what it does
  CtlCommandFn run;
};

inline constexpr const char* kDefaultClass = kWindowClassName;
inline constexpr const char* kProgram = "orvalis-ctl";

// The options before the command.
struct CtlOptions {
  bool help = false;
  bool version = false;
  std::string className = kWindowClassName;
};
using CtlOption = plat::Option<CtlOptions>;
std::span<const CtlOption> CtlOptionTable();

// The table, in --help order, and its length.
const CtlCommand* CtlCommands(std::size_t* count);

// The --help text: options and every command of the table.
void PrintCtlHelp(std::FILE* out);

// Runs one command line: args[0] is the command name, the rest its arguments.
// An unknown or missing command is wrong usage (2).
int RunCtlCommand(const std::string& className, const std::vector<std::string>& args);

// Exit codes.
inline constexpr int kCtlOk = 0;
inline constexpr int kCtlFailed = 1;
inline constexpr int kCtlUsage = 2;

// Shared helpers (tools/ctl/ctl_support.cpp).
//
// Sends one request to the class's window. The connection is opened on first use and
// kept for later calls of the same class, so a long `play` script does not reconnect
// for every line. A failed call closes it; the next call opens a new one.
plat::PortReply CtlCall(const std::string& className, plat::PortRequest type,
                        const std::vector<std::uint8_t>& payload);
// That kept connection itself (opened when needed), for sending several requests before
// reading their replies; null with the reason in *failure when it cannot be opened.
plat::PortConnection* CtlConnection(const std::string& className, plat::PortReply* failure);
// Prints "orvalis-ctl: error: COMMAND: TEXT" on stderr for a failed reply and returns
// kCtlFailed; returns kCtlOk for a reply with status 0.
int CtlReport(const char* command, const plat::PortReply& reply);
// Prints "orvalis-ctl: error: WHAT: WHY" on stderr and returns kCtlFailed.
int CtlFail(const std::string& what, const std::string& why);
// Prints "orvalis-ctl: error: COMMAND: TEXT" and the --help hint on stderr and returns
// kCtlUsage.
int CtlUsageError(const char* command, const std::string& text);
// Numbers (command arguments, script delays) follow platform/base/number_text.h;
// payloads are built with the little-endian appenders of platform/base/byte_order.h.

// tools/ctl/cmd_window.cpp
int CmdWait(const std::string& cls, const std::vector<std::string>& args);
int CmdPost(const std::string& cls, const std::vector<std::string>& args);
int CmdClose(const std::string& cls, const std::vector<std::string>& args);
int CmdSnapshot(const std::string& cls, const std::vector<std::string>& args);
int CmdText(const std::string& cls, const std::vector<std::string>& args);

// tools/ctl/cmd_gesture.cpp
int CmdGesture(const std::string& cls, const std::vector<std::string>& args);
int CmdPlay(const std::string& cls, const std::vector<std::string>& args);

// tools/ctl/cmd_touch.cpp
int CmdTouch(const std::string& cls, const std::vector<std::string>& args);

}  // namespace ctl
