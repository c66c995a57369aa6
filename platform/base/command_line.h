// The manners the three programs share on the command line: one form for error and
// warning lines, long options written "--name=value" or "--name value", --version, and
// the exit codes.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInterrupted = 130;  // 128 + SIGINT

// "PROGRAM: error: WHAT: WHY\n"; an empty WHY leaves out ": WHY".
std::string ErrorLine(std::string_view program, std::string_view what, std::string_view why);
// "PROGRAM: warning: TEXT\n"
std::string WarningLine(std::string_view program, std::string_view text);
// "Try 'PROGRAM --help'.\n", the line after a usage error.
std::string UsageHint(std::string_view program);
// "PROGRAM VERSION\n" with the project's version.
std::string VersionLine(std::string_view program);
const char* ProjectVersion();

// Each writes its line to stderr in one write.
void PrintError(std::string_view program, std::string_view what, std::string_view why);
void PrintWarning(std::string_view program, std::string_view text);
// The error line and the hint; returns kExitUsage.
int PrintUsageError(std::string_view program, std::string_view what, std::string_view why);

// Reads a command line one argument at a time. An argument "--name=value" is read as
// the option "--name" with its value attached; "--name value" takes the next argument.
// Anything that does not begin with "--" is returned whole.
class ArgReader {
 public:
  explicit ArgReader(std::vector<std::string> args) : args_(std::move(args)) {}

  bool More() const { return next_ < args_.size(); }
  // The next argument, without an attached "=value".
  const std::string& Next();
  // The value of the option Next() returned. False with "NAME needs WHAT" in *error when
  // there is none.
  bool Value(std::string_view what, std::string* value, std::string* error);
  // For an option without a value: false with "NAME takes no value" in *error when one
  // was attached.
  bool NoValue(std::string* error) const;
  // The arguments not read yet.
  std::vector<std::string> Rest() const;

 private:
  std::vector<std::string> args_;
  std::size_t next_ = 0;
  std::string current_;
  std::optional<std::string> attached_;
};

}  // namespace plat
