/*
 * Prints a warning the first time its text is seen and counts it from then on. The public calls
 * end in ProgramWarning, which composes the full line and looks it up in a fixed table shared by
 * the process. ReportRepeatedWarnings prints the lines counted more than once and empties the
 * table; the first line stored registers it to run at exit. One mutex guards the table and the
 * program name, and it is held while writing, so lines from different threads do not mix.
 */
#include "platform/base/warning_tally.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/base/command_line.h"
#include "platform/base/echo_text.h"
#include "platform/base/text_convert.h"

namespace plat {

namespace {

constexpr std::size_t kLineBytes = 512;
constexpr std::size_t kKinds = 64;  // distinct texts counted; later ones print every time
constexpr std::size_t kProgramBytes = 64;

struct Kind {
  std::array<char, kLineBytes> line;  // "PROGRAM: warning: TEXT", no line end
  std::size_t size = 0;
  std::uint64_t count = 0;
};

struct Tally {
  std::mutex mutex;
  std::array<char, kProgramBytes> program{};
  std::size_t programSize = 0;
  std::array<Kind, kKinds> kinds;
  std::size_t used = 0;
  bool atExit = false;
};

Tally& State() {
  static Tally* tally = new Tally;  // never destroyed: usable from atexit
  return *tally;
}

void WriteAll(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(STDERR_FILENO, data, size);
    // An error ends the output quietly: a warning that cannot be shown must not stop the program.
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == '\n' || text.front() == '\r')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

void AtExit() {
  ReportRepeatedWarnings();
}

// Builds "PROGRAM: warning: TEXT" into `out`; false when it does not fit.
bool Compose(std::string_view program, std::string_view text, Kind* out) {
  static constexpr std::string_view kMiddle = ": warning: ";
  const std::size_t size = program.size() + kMiddle.size() + text.size();
  // The extra byte is for the line end, which is stored but not counted in size. With a program
  // name of 4 bytes and the 11 of the middle part, a text of up to 496 bytes fits.
  if (size + 1 > kLineBytes) return false;
  char* at = out->line.data();
  std::memcpy(at, program.data(), program.size());
  std::memcpy(at + program.size(), kMiddle.data(), kMiddle.size());
  std::memcpy(at + program.size() + kMiddle.size(), text.data(), text.size());
  at[size] = '\n';
  out->size = size;
  return true;
}

}  // namespace

void SetWarningProgram(std::string_view program) {
  Tally& t = State();
  std::lock_guard<std::mutex> lock(t.mutex);
  // A longer name is cut to the first 64 bytes.
  t.programSize = std::min(program.size(), kProgramBytes);
  std::memcpy(t.program.data(), program.data(), t.programSize);
}

void ProgramWarning(std::string_view program, std::string_view text) {
  text = Trimmed(text);
  Tally& t = State();
  std::lock_guard<std::mutex> lock(t.mutex);
  if (program.empty()) program = std::string_view(t.program.data(), t.programSize);
  if (program.empty()) program = program_invocation_short_name;  // not set: the file's name
  Kind fresh;
  if (!Compose(program, text, &fresh)) {
    // Too long to keep: printed as it comes.
    const std::string line = WarningLine(program, text);
    WriteAll(line.data(), line.size());
    return;
  }
  for (std::size_t i = 0; i < t.used; ++i) {
    Kind& k = t.kinds[i];
    // The program name is part of the line, so the same text from two programs is counted as two
    // kinds.
    if (k.size == fresh.size && std::memcmp(k.line.data(), fresh.line.data(), k.size) == 0) {
      ++k.count;
      return;
    }
  }
  // Compared as given, printed echoed (no control characters reach the terminal).
  const std::string line = WarningLine(program, text);
  WriteAll(line.data(), line.size());
  // With the table full, a new text is printed but not stored, so it prints again each time; the
  // texts already stored go on being counted.
  if (t.used == kKinds) return;
  fresh.count = 1;
  t.kinds[t.used++] = fresh;
  if (!t.atExit) {
    t.atExit = true;
    std::atexit(&AtExit);
  }
}

void Warning(std::string_view text) {
  ProgramWarning({}, text);
}

void Warning(const char16_t* text) {
  if (!text) return;
  // One UTF-16 unit takes at most 3 bytes of UTF-8, so 511 units fit whole; a longer text is cut
  // between characters.
  char buf[kLineBytes * 3];
  const std::size_t n = ToUtf8Bounded(text, buf, sizeof buf);
  ProgramWarning({}, std::string_view(buf, n));
}

void ReportRepeatedWarnings() {
  Tally& t = State();
  std::lock_guard<std::mutex> lock(t.mutex);
  for (std::size_t i = 0; i < t.used; ++i) {
    Kind& k = t.kinds[i];
    if (k.count > 1) {
      char suffix[40];
      // The longest suffix, with a count of 20 digits, is 30 characters, so it is not cut and n is
      // its true length.
      const int n = std::snprintf(suffix, sizeof suffix, " (%llu times)\n",
                                  static_cast<unsigned long long>(k.count));
      std::string line = EchoText(std::string_view(k.line.data(), k.size));
      line.append(suffix, static_cast<std::size_t>(n));
      WriteAll(line.data(), line.size());
    }
    k.count = 0;
  }
  // The texts are forgotten along with their counts: one given after this report is printed again
  // as new.
  t.used = 0;
}

}  // namespace plat
