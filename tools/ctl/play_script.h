// Scripts for `orvalis-ctl play`: one orvalis-ctl command a line, `sleep MS` lines,
// `#` comments (a word that starts with # ends the line), blank lines; a line may start
// with `+MS` to wait that long before its command. A script is parsed whole before
// anything runs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ctl {

struct PlayStep {
  std::uint32_t line;             // 1-based line of the script
  std::uint64_t delayMs;          // wait before the command (+MS and/or sleep MS)
  std::vector<std::string> args;  // the command and its arguments; empty: only the wait
};

// Checks one command line (args[0] is the command). False with the reason in *error.
using PlayLineCheck = bool (*)(const std::vector<std::string>& args, std::string* error);

// Parses `text`; each command line is also given to `check` when it is not null. On a
// line that cannot be parsed: false, *errorLine its number, *error the reason, and
// *steps empty.
bool ParsePlayScript(std::string_view text, PlayLineCheck check, std::vector<PlayStep>* steps,
                     std::uint32_t* errorLine, std::string* error);

// The check `play` makes of each line: a command of `commands` other than play itself (a
// script that plays scripts could play itself for ever), and for `gesture` its
// arguments.
struct CtlCommand;
bool CheckPlayLine(const CtlCommand* commands, std::size_t count,
                   const std::vector<std::string>& args, std::string* error);

}  // namespace ctl
