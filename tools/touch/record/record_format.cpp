/*
 * Tells the recording formats apart by the first line that is neither blank nor a comment. The
 * text is walked line by line without copying it, and that one line either settles the format or
 * ends the search with an error. Nothing after it is looked at, so a match does not mean that the
 * rest will parse.
 */
#include "tools/touch/record/record_format.h"

#include <cctype>

namespace touchtool {

const char* RecordFormatName(RecordFormat format) {
  switch (format) {
    case RecordFormat::kEvemu:
      return "evemu recording with its device description";
    case RecordFormat::kEvemuEvents:
      return "evemu events without a device description";
    case RecordFormat::kLibinputYaml:
      return "libinput record YAML, version 1";
  }
  // Reached only for a value outside the enum.
  return "?";
}

namespace {

bool IsYamlKey(std::string_view line) {
  std::size_t n = 0;
  while (n < line.size() && (std::isalnum(static_cast<unsigned char>(line[n])) || line[n] == '_'))
    ++n;
  return n > 1 && n < line.size() && line[n] == ':' &&
         (n + 1 == line.size() || line[n + 1] == ' ' || line[n + 1] == '\t');
}

}  // namespace

bool DetectRecordFormat(std::string_view text, const std::string& name, RecordFormat* format,
                        std::string* error) {
  int lineNumber = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // Without a final newline, end is text.size() and pos goes one past it, which ends the loop.
    pos = end + 1;
    ++lineNumber;
    const std::string at = name + ":" + std::to_string(lineNumber) + ": ";
    // Tested before comments are skipped, so a NUL in a comment is refused too.
    if (line.find('\0') != std::string_view::npos) {
      *error = at + "binary data, not a recording (evemu or libinput record YAML)";
      return false;
    }
    // Files with CRLF line ends are read alike, and a line of blanks counts as empty.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (line.size() >= 2 && line[1] == ':' &&
        std::string_view("NIPBALS").find(line[0]) != std::string_view::npos) {
      *format = RecordFormat::kEvemu;
      return true;
    }
    if (line.size() >= 2 && line[0] == 'E' && line[1] == ':') {
      *format = RecordFormat::kEvemuEvents;
      return true;
    }
    if (line.rfind("---", 0) == 0 || line.rfind("%YAML", 0) == 0 || IsYamlKey(line)) {
      *format = RecordFormat::kLibinputYaml;
      return true;
    }
    *error = at + "not a recording: neither evemu nor libinput record YAML";
    return false;
  }
  *error =
      name + ": " + (text.empty() ? "an empty file" : "nothing but comments") + ", not a recording";
  return false;
}

}  // namespace touchtool
