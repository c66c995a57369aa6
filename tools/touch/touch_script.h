// Touch scripts for orvalis-touch --script: one message a line,
//   [+MS] frame POINT…   one message of these points (1 to 16)
//   [+MS] bytes N        one message of N zero bytes (0 to 704)
// "+MS" waits that many milliseconds before the line; '#' starts a comment line and
// blank lines are skipped.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/orvalis_protocol.h"

namespace touchtool {

struct ScriptStep {
  int line = 0;               // 1-based, for messages
  std::uint32_t delayMs = 0;  // wait before sending
  bool rawBytes = false;      // true: `bytes` zero bytes; false: `points`
  std::uint32_t bytes = 0;
  std::vector<TouchPoint> points;
};

// Parses the whole script. False at the first bad line, with its number in *errorLine
// and the reason in *error; *steps then holds the lines before it.
bool ParseTouchScript(std::string_view text, std::vector<ScriptStep>* steps, int* errorLine,
                      std::string* error);

// Splits at blanks and tabs.
std::vector<std::string_view> SplitWords(std::string_view line);

}  // namespace touchtool
