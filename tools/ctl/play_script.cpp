/*
 * Turns the text of a script into a list of timed steps and checks it before anything runs.
 * ParsePlayScript cuts the text into lines, and ParseLine splits each into words, takes off the
 * waits and hands what is left to the caller's check. CheckPlayLine holds the rules for such a
 * check, but also needs the command table, so it has to be called through a function of the
 * PlayLineCheck type.
 */
#include "tools/ctl/play_script.h"

#include <cstdio>

#include "platform/base/number_text.h"
#include "tools/ctl/commands.h"
#include "tools/ctl/gesture_args.h"

namespace ctl {

namespace {

// Limits each delay by itself. A line with both +MS and sleep can reach twice this, 8589934590,
// which the 64-bit delayMs holds.
constexpr std::uint64_t kMaxDelayMs = 0xFFFFFFFFu;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Splits a line into words; a word that begins with '#' ends it.
bool SplitWords(std::string_view line, std::vector<std::string>* words, std::string* error) {
  std::size_t i = 0;
  while (i < line.size()) {
    if (IsBlank(line[i])) {
      ++i;
      continue;
    }
    // Tested only where a word starts, so "a#b" stays one word. There is no quoting either: a file
    // name with a space becomes two words.
    if (line[i] == '#') break;
    std::size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) {
      unsigned char c = static_cast<unsigned char>(line[i]);
      // Tabs were already taken as blanks. Bytes from 0x80 up pass, so UTF-8 names can be used.
      if (c < 0x20 || c == 0x7F) {
        char text[64];
        std::snprintf(text, sizeof text, "unexpected control character 0x%02X", c);
        *error = text;
        return false;
      }
      ++i;
    }
    words->emplace_back(line.substr(start, i - start));
  }
  return true;
}

bool ParseDelay(const std::string& text, const char* what, std::uint64_t* ms, std::string* error) {
  if (!plat::ParseUnsignedNumber(text, kMaxDelayMs, ms)) {
    *error = std::string("bad ") + what + " \"" + text + "\" (milliseconds, 0 to 4294967295)";
    return false;
  }
  return true;
}

bool ParseLine(std::string_view line, PlayLineCheck check, std::vector<PlayStep>* steps,
               std::uint32_t number, std::string* error) {
  std::vector<std::string> words;
  if (!SplitWords(line, &words, error)) return false;
  // A blank or comment line adds no step, but ParsePlayScript still counts it.
  if (words.empty()) return true;

  PlayStep step{number, 0, {}};
  std::size_t first = 0;
  // SplitWords yields no empty words, so the first character exists.
  if (words[0][0] == '+') {
    if (!ParseDelay(words[0].substr(1), "wait", &step.delayMs, error)) return false;
    first = 1;
  }
  if (first < words.size() && words[first] == "sleep") {
    if (words.size() - first != 2) {
      *error = "sleep takes one argument, MS";
      return false;
    }
    std::uint64_t ms = 0;
    if (!ParseDelay(words[first + 1], "sleep", &ms, error)) return false;
    // Adds to the wait before it: "+100 sleep 50" becomes one step of 150 ms with empty args.
    step.delayMs += ms;
  } else if (first < words.size()) {
    step.args.assign(words.begin() + static_cast<std::ptrdiff_t>(first), words.end());
    if (check && !check(step.args, error)) return false;
  }
  steps->push_back(std::move(step));
  return true;
}

}  // namespace

bool ParsePlayScript(std::string_view text, PlayLineCheck check, std::vector<PlayStep>* steps,
                     std::uint32_t* errorLine, std::string* error) {
  steps->clear();
  std::uint32_t number = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // Without this, each line of a file with CRLF endings would fail on the control character
    // 0x0D.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++number;
    if (!ParseLine(line, check, steps, number, error)) {
      *errorLine = number;
      // Drops the steps of the good lines before the bad one, so the caller cannot run half a
      // script.
      steps->clear();
      return false;
    }
    // Steps over the newline. After a final newline pos equals the size and the loop ends, so
    // "a\nb\n" counts two lines, not three.
    pos = end + 1;
  }
  return true;
}

bool CheckPlayLine(const CtlCommand* commands, std::size_t count,
                   const std::vector<std::string>& args, std::string* error) {
  // Needs at least one word in args; ParseLine calls the check only when a command is present.
  const std::string& name = args[0];
  if (name == "play") {
    *error = "play cannot run inside a script";
    return false;
  }
  bool known = false;
  for (std::size_t i = 0; i < count && !known; ++i) known = name == commands[i].name;
  if (!known) {
    *error = "unknown command \"" + name + "\"";
    return false;
  }
  // Of the commands, only gesture has its arguments parsed here. The record is thrown away; the
  // parse serves to find errors early.
  if (name == "gesture") {
    plat::GestureRecord record{};
    std::vector<std::string> rest(args.begin() + 1, args.end());
    std::string reason;
    if (!ParseGestureArgs(rest, &record, &reason)) {
      *error = "gesture: " + reason;
      return false;
    }
  }
  return true;
}

}  // namespace ctl
