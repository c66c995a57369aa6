#include "platform/base/command_line.h"

#include <unistd.h>

#include "orvalis_version.h"
#include "platform/base/echo_text.h"
#include "platform/base/number_text.h"
#include "platform/base/warning_tally.h"

namespace plat {

namespace {

void WriteStderr(const std::string& line) {
  std::size_t done = 0;
  while (done < line.size()) {
    // A write may take only part of the line, so the loop goes on from there; on an error or zero
    // the rest is dropped.
    const ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

// What and why often quote input (a file's line, a device's name): echoed, so the
// message is one line and holds no control characters.
std::string ErrorLine(std::string_view program, std::string_view what, std::string_view why) {
  std::string line;
  line.append(program).append(": error: ").append(EchoText(what));
  if (!why.empty()) line.append(": ").append(EchoText(why));
  line += '\n';
  return line;
}

std::string WarningLine(std::string_view program, std::string_view text) {
  std::string line;
  line.append(program).append(": warning: ").append(EchoText(text));
  line += '\n';
  return line;
}

std::string UsageHint(std::string_view program) {
  std::string line = "Try '";
  line.append(program).append(" --help'.\n");
  return line;
}

const char* ProjectVersion() {
  return ORVALIS_VERSION;
}

std::string VersionLine(std::string_view program) {
  std::string line(program);
  line.append(" ").append(ORVALIS_VERSION);
  line += '\n';
  return line;
}

void PrintError(std::string_view program, std::string_view what, std::string_view why) {
  WriteStderr(ErrorLine(program, what, why));
}

void PrintWarning(std::string_view program, std::string_view text) {
  ProgramWarning(program, text);  // once per text, the repeats counted
}

int PrintUsageError(std::string_view program, std::string_view what, std::string_view why) {
  WriteStderr(ErrorLine(program, what, why) + UsageHint(program));
  return kExitUsage;
}

const std::string& ArgReader::Next() {
  // Callers must see More() return true first, as the index is not checked.
  const std::string& arg = args_[next_++];
  attached_.reset();
  const std::size_t eq = arg.find('=');
  // Splits at the first '=' and needs a name after the dashes: "--size=a=b" gives "--size" and
  // "a=b", while "--=x" and "-s=1" stay whole.
  if (arg.size() > 2 && arg.compare(0, 2, "--") == 0 && eq != std::string::npos && eq > 2) {
    current_ = arg.substr(0, eq);
    attached_ = arg.substr(eq + 1);
  } else {
    current_ = arg;
  }
  return current_;
}

bool ArgReader::Value(std::string_view what, std::string* value, std::string* error) {
  // An attached value wins even when empty, so "--name=" yields an empty string and leaves the
  // next argument alone.
  if (attached_) {
    *value = *attached_;
    attached_.reset();
    return true;
  }
  if (next_ >= args_.size()) {
    *error = current_ + " needs " + std::string(what);
    return false;
  }
  *value = args_[next_++];
  return true;
}

bool ArgReader::NoValue(std::string* error) const {
  if (!attached_) return true;
  *error = current_ + " takes no value";
  return false;
}

std::vector<std::string> ArgReader::Rest() const {
  return std::vector<std::string>(args_.begin() + static_cast<std::ptrdiff_t>(next_), args_.end());
}

bool ArgReader::PeekOption() const {
  if (next_ >= args_.size()) return false;
  const std::string& arg = args_[next_];
  return arg.size() > 1 && arg[0] == '-';
}

bool ParseSize(std::string_view text, Size* size) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  // Decimal digits only: "0x1E0" is no side.
  for (std::size_t i = 0; i < text.size(); ++i)
    if (i != x && (text[i] < '0' || text[i] > '9')) return false;
  std::uint64_t w = 0, h = 0;
  if (!ParseRangedNumber(text.substr(0, x), 1, Size::kMaxSide, &w) ||
      !ParseRangedNumber(text.substr(x + 1), 1, Size::kMaxSide, &h)) {
    return false;
  }
  size->width = static_cast<std::int32_t>(w);
  size->height = static_cast<std::int32_t>(h);
  return true;
}

bool ParseRangedNumber(std::string_view text, std::uint64_t minimum, std::uint64_t maximum,
                       std::uint64_t* value) {
  return ParseUnsignedNumber(text, maximum, value) && *value >= minimum;
}

std::string_view ValueNoun(const char* what) {
  std::string_view noun = what ? what : "value";
  if (noun.starts_with("a ")) noun.remove_prefix(2);
  if (noun.starts_with("an ")) noun.remove_prefix(3);
  return noun;
}

std::string BadNumber(const char* option, const char* what, std::string_view value,
                      std::uint64_t minimum, std::uint64_t maximum, const char* unit) {
  std::string text = std::string(option) + ": bad " + std::string(ValueNoun(what)) + " \"";
  text.append(value).append("\" (");
  text += std::to_string(minimum) + " to " + std::to_string(maximum) + unit + ")";
  return text;
}

}  // namespace plat
