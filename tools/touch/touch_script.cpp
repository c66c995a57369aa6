/*
 * Turns script text into steps in one pass. ParseTouchScript cuts off one line at a time, skips
 * blank and comment lines and hands the others to ParseLine, which reads an optional delay, then
 * the command and its arguments. SplitWords serves both; its words are views into the caller's
 * text and last only as long as that does.
 */
#include "tools/touch/touch_script.h"

#include <string>

#include "platform/base/number_text.h"
#include "tools/touch/touch_point_parse.h"

namespace touchtool {

namespace {

constexpr std::uint64_t kMaxDelayMs = 3600 * 1000;  // an hour per line is plenty

bool ParseLine(std::string_view line, ScriptStep* step, std::string* error) {
  std::vector<std::string_view> words = SplitWords(line);
  std::size_t next = 0;
  // ParseTouchScript passes on only lines with at least one word, and SplitWords yields no empty
  // word, so both indexes are valid.
  if (words[0][0] == '+') {
    std::uint64_t delay;
    if (!plat::ParseUnsignedNumber(words[0].substr(1), kMaxDelayMs, &delay)) {
      *error = "bad delay \"" + std::string(words[0]) + "\" (+MS, 0 to 3600000)";
      return false;
    }
    step->delayMs = static_cast<std::uint32_t>(delay);
    next = 1;
    if (words.size() == 1) {
      *error = "a delay must be followed by frame or bytes";
      return false;
    }
  }
  const std::string_view command = words[next++];
  // What is left after the command: "+50 frame A B" has four words and next is 2 here, so args is
  // 2.
  const std::size_t args = words.size() - next;
  if (command == "frame") {
    if (args == 0 || args > kMaxTouchPoints) {
      *error = "frame takes 1 to 16 points, not " + std::to_string(args);
      return false;
    }
    for (; next < words.size(); ++next) {
      TouchPoint point;
      if (!ParseTouchPoint(words[next], &point, error)) return false;
      step->points.push_back(point);
    }
    return true;
  }
  if (command == "bytes") {
    std::uint64_t size;
    if (args != 1 || !plat::ParseUnsignedNumber(words[next], kTouchMessageMax, &size)) {
      *error = "bytes takes one size from 0 to " + std::to_string(kTouchMessageMax);
      return false;
    }
    step->rawBytes = true;
    step->bytes = static_cast<std::uint32_t>(size);
    return true;
  }
  *error = "unknown command \"" + std::string(command) + "\" (frame or bytes)";
  return false;
}

}  // namespace

std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    // Blanks at the end of a line leave start at line.size(), which must not add an empty word.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

bool ParseTouchScript(std::string_view text, std::vector<ScriptStep>* steps, int* errorLine,
                      std::string* error) {
  steps->clear();
  int lineNumber = 0;
  while (!text.empty()) {
    // Counted before blank and comment lines are skipped, so that the number matches the line in
    // the file.
    ++lineNumber;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline gives npos: substr has then taken all of the text, and this
    // empties it to end the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // SplitWords does not split at '\r', so with CRLF line ends it would stick to the last word
    // and make a blank line look like a command.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string_view> words = SplitWords(line);
    if (words.empty() || words[0][0] == '#') continue;
    ScriptStep step;
    step.line = lineNumber;
    if (!ParseLine(line, &step, error)) {
      *errorLine = lineNumber;
      return false;
    }
    steps->push_back(std::move(step));
  }
  return true;
}

}  // namespace touchtool
