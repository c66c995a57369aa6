// The manners the three programs share on the command line: one form for error and
// warning lines, long options written "--name=value" or "--name value", --version, and
// the exit codes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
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

// A screen or window size written "WxH": each side 1 to kMaxSide pixels. 16384 is as
// large as a real display gets (8K is 7680 wide) and keeps a full-screen canvas of 32-bit
// pixels within 1 GiB; the touch tool scales to the same screens, so one limit serves all.
struct Size {
  std::int32_t width = 0;
  std::int32_t height = 0;
  static constexpr std::int32_t kMaxSide = 16384;
};
bool ParseSize(std::string_view text, Size* size);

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
  // Whether the next argument is an option ("-x", "--name"; "-" alone is not).
  bool PeekOption() const;

 private:
  std::vector<std::string> args_;
  std::size_t next_ = 0;
  std::string current_;
  std::optional<std::string> attached_;
};

// One row of a program's option table: the table is what the program parses, what its
// --help lists and what its man page is checked against.
template <typename T>
struct Option {
  const char* name;   // "--screen"
  const char* value;  // the value in --help ("WxH"); null for an option without one
  const char* what;   // the value for "NAME needs WHAT" ("a size"); null without a value
  const char* help;   // --help text, lines joined by '\n'; null: a synonym kept out of --help
  // Stores the value (empty for an option without one). False with the reason in *error.
  bool (*apply)(const Option& row, T* target, const std::string& value, std::string* error);
  // The fields below are given positionally (C++20 does not mix designators).
  bool ends = false;          // --help, --version: nothing after it is read
  std::uint64_t minimum = 0;  // a number's range, for SetNumber
  std::uint64_t maximum = 0;
  const char* unit = "";  // after the range in errors (" Hz")
};

// The row named `name` in `tables`, or null.
template <typename T>
const Option<T>* FindOption(std::span<const std::span<const Option<T>>> tables,
                            std::string_view name) {
  for (std::span<const Option<T>> table : tables)
    for (const Option<T>& row : table)
      if (name == row.name) return &row;
  return nullptr;
}

// Reads the value of `row` (the option ArgReader::Next returned) and applies it.
template <typename T>
bool ApplyOption(const Option<T>& row, ArgReader* reader, T* target, std::string* error) {
  std::string value;
  if (row.value ? !reader->Value(row.what, &value, error) : !reader->NoValue(error)) return false;
  return row.apply(row, target, value, error);
}

// Reads options of `tables` until the first argument that is not one (left unread, for
// the caller: a command or a file) or an option that ends the parse. False with
// "unknown option "NAME"" or the row's reason.
template <typename T>
bool ParseOptions(std::span<const std::span<const Option<T>>> tables, ArgReader* reader, T* target,
                  std::string* error) {
  while (reader->More()) {
    if (!reader->PeekOption()) return true;
    const std::string name = reader->Next();
    const Option<T>* row = FindOption(tables, name);
    if (!row) {
      *error = "unknown option \"" + name + "\"";
      return false;
    }
    if (!ApplyOption(*row, reader, target, error)) return false;
    if (row->ends) return true;
  }
  return true;
}

// The --help lines of a table: "  NAME VALUE  HELP", the help in one column.
template <typename T>
std::string OptionHelp(std::span<const Option<T>> table, std::size_t column = 22) {
  std::string text;
  for (const Option<T>& row : table) {
    if (!row.help) continue;
    std::string head = std::string("  ") + row.name;
    if (row.value) head.append(" ").append(row.value);
    text += head;
    std::string_view help = row.help;
    bool first = true;
    while (true) {
      const std::size_t nl = help.find('\n');
      const std::string_view line = help.substr(0, nl);
      if (first && head.size() + 1 <= column) {
        text.append(column - head.size(), ' ');
      } else {
        text.append("\n").append(column, ' ');
      }
      text.append(line);
      first = false;
      if (nl == std::string_view::npos) break;
      help.remove_prefix(nl + 1);
    }
    text += '\n';
  }
  return text;
}

// Helpers for the `apply` of common rows. `Field` is a member pointer of T.
template <typename M>
struct MemberOf;
template <typename C, typename V>
struct MemberOf<V C::*> {
  using Class = C;
  using Value = V;
};

// "a rate" -> "rate": the noun of an option's value for "bad NOUN" errors.
std::string_view ValueNoun(const char* what);
// "OPTION: bad NOUN "VALUE" (MIN to MAX UNIT)"
std::string BadNumber(const char* option, const char* what, std::string_view value,
                      std::uint64_t minimum, std::uint64_t maximum, const char* unit);

template <auto Field>
bool SetTrue(const Option<typename MemberOf<decltype(Field)>::Class>&,
             typename MemberOf<decltype(Field)>::Class* target, const std::string&, std::string*) {
  target->*Field = true;
  return true;
}

// Any text, empty included.
template <auto Field>
bool SetText(const Option<typename MemberOf<decltype(Field)>::Class>&,
             typename MemberOf<decltype(Field)>::Class* target, const std::string& value,
             std::string*) {
  target->*Field = value;
  return true;
}

// Text that must not be empty: "OPTION: empty NOUN" otherwise.
template <auto Field>
bool SetNonEmpty(const Option<typename MemberOf<decltype(Field)>::Class>& row,
                 typename MemberOf<decltype(Field)>::Class* target, const std::string& value,
                 std::string* error) {
  if (value.empty()) {
    *error = std::string(row.name) + ": empty " + std::string(ValueNoun(row.what));
    return false;
  }
  target->*Field = value;
  return true;
}

// A number from row.minimum to row.maximum.
bool ParseRangedNumber(std::string_view text, std::uint64_t minimum, std::uint64_t maximum,
                       std::uint64_t* value);
template <auto Field>
bool SetNumber(const Option<typename MemberOf<decltype(Field)>::Class>& row,
               typename MemberOf<decltype(Field)>::Class* target, const std::string& value,
               std::string* error) {
  std::uint64_t n = 0;
  if (!ParseRangedNumber(value, row.minimum, row.maximum, &n)) {
    *error = BadNumber(row.name, row.what, value, row.minimum, row.maximum, row.unit);
    return false;
  }
  target->*Field = static_cast<typename MemberOf<decltype(Field)>::Value>(n);
  return true;
}

// A WxH size into a member with `width` and `height`.
template <auto Field>
bool SetSize(const Option<typename MemberOf<decltype(Field)>::Class>& row,
             typename MemberOf<decltype(Field)>::Class* target, const std::string& value,
             std::string* error) {
  Size size;
  if (!ParseSize(value, &size)) {
    *error = std::string(row.name) + ": bad size \"" + value + "\" (WxH, for example 800x480, " +
             "each side 1 to " + std::to_string(Size::kMaxSide) + ")";
    return false;
  }
  (target->*Field).width = size.width;
  (target->*Field).height = size.height;
  return true;
}

}  // namespace plat
