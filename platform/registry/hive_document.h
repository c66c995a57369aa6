// The hive file in memory: its lines in order, each one a key header, a value, or a line
// kept exactly as read (comments, blank lines, and what cannot be parsed).
//
//   ; comment
//   [HKEY_LOCAL_MACHINE\Software\Kestrin\Quillmere]
//   "DisplayMode"=dword:00000002
//   "FileName"="C:\\a \"quoted\" text"
//   "Note"=hex(2):25,00,41,00,25,00,00,00
//   "Blob"=hex:01,02,03
//
// UTF-8. `dword:` is type 4 (four bytes), a quoted text type 1 (UTF-16 with its
// terminator; escapes \\ and \"), `hex:` type 3 and `hex(N):` any type N (hexadecimal N)
// as raw bytes; a long hex list may go on over the next lines after a trailing
// backslash. A value line before any key header belongs to no key and is kept as a
// line. Unchanged lines are written back exactly as read.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat::hive {

struct Entry {
  enum class Kind { kLine, kKey, kValue };
  Kind kind = Kind::kLine;
  std::string raw;         // as read, without the last line end (several lines when continued)
  bool formatted = false;  // true: written from the fields below, not from `raw`
  std::uint32_t line = 0;  // first line in the file, from 1; 0 for an entry made here
  std::string key;         // kKey: the path between the brackets, UTF-8
  std::string name;        // kValue: the name, UTF-8 ("" for the default value "@")
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
};

struct Document {
  std::vector<Entry> entries;
};

// Never fails: what cannot be parsed is kept as a line, and its line number is added to
// `badLines` (may be null).
Document Parse(std::string_view content, std::vector<std::uint32_t>* badLines);
std::string Serialize(const Document& doc);

std::string FormatKey(std::string_view path);
std::string FormatValue(std::string_view name, std::uint32_t type, const std::uint8_t* data,
                        std::size_t size);

// Names compare without regard to ASCII case.
bool SameName(std::string_view a, std::string_view b);
// Index of the first header of `path`, or -1.
long FindKey(const Document& doc, std::string_view path);
// The first value `name` in any section of `path`, or null.
const Entry* FindValue(const Document& doc, std::string_view path, std::string_view name);
// Appends the key's header when it is missing; true when it did.
bool EnsureKey(Document& doc, std::string_view path);
// Updates the first such value in place, or appends it after the last value of the key's
// first section (adding the key when needed). False when the value was already exactly so.
bool SetValue(Document& doc, std::string_view path, std::string_view name, std::uint32_t type,
              const std::uint8_t* data, std::size_t size);

}  // namespace plat::hive
