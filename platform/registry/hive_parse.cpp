// Reading a hive file: lines into entries. What cannot be read is kept as a line.
#include <string>
#include <vector>

#include "platform/base/byte_order.h"
#include "platform/base/text_convert.h"
#include "platform/base/trim.h"
#include "platform/registry/hive_document.h"
#include "platform/registry/hive_syntax.h"

namespace plat::hive {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only `s` is folded, so `prefix` must be given in lower case: `DWORD:` matches "dword:", but
// nothing matches a prefix with capitals.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (ToLowerAscii(s[i]) != prefix[i]) return false;
  return true;
}

// Strict UTF-8 to UTF-16LE bytes: false on any invalid sequence or a control character.
bool Utf8ToUtf16Bytes(std::string_view s, std::vector<std::uint8_t>* out) {
  std::u16string text;
  if (!plat::FromUtf8Strict(s, &text)) return false;
  for (char16_t unit : text) AppendU16(out, unit);
  return true;
}

// The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there and
// count as control characters.
bool HasControl(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

// Reads a quoted text at the start of `s` (escapes \\ and \"), as UTF-8; advances `s`.
bool ReadQuoted(std::string_view& s, std::string* text) {
  if (s.empty() || s.front() != '"') return false;
  std::size_t i = 1;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') break;
    if (c == '\\') {
      // Any other escape, or a backslash at the very end, makes the whole text malformed instead
      // of being taken literally.
      if (i + 1 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"')) return false;
      ++i;
      c = s[i];
    }
    text->push_back(c);
  }
  // The loop ran out without a closing quote. `s` is still untouched here; on success it starts
  // just after the quote, so `"a"=x` leaves `=x`.
  if (i >= s.size()) return false;
  s.remove_prefix(i + 1);
  return true;
}

// An empty list is valid and gives no bytes. Each byte needs exactly two digits, so `1,2` fails at
// the comma, while blanks around commas are accepted. On failure `data` may hold the bytes read so
// far.
bool ParseHexList(std::string_view s, std::vector<std::uint8_t>* data) {
  s = Trim(s);
  while (!s.empty()) {
    if (s.size() < 2) return false;
    int hi = HexDigit(s[0]), lo = HexDigit(s[1]);
    if (hi < 0 || lo < 0) return false;
    data->push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    s = TrimLeft(s.substr(2));
    if (s.empty()) break;
    if (s.front() != ',') return false;
    s = TrimLeft(s.substr(1));  // a trailing comma is allowed
  }
  return true;
}

// Parses `"name"=data` (continuations already joined). False when malformed.
bool ParseValue(std::string_view s, Entry* e) {
  s = Trim(s);
  std::string name;
  if (!s.empty() && s.front() == '@') {
    s.remove_prefix(1);
  } else if (!ReadQuoted(s, &name)) {
    return false;
  }
  std::vector<std::uint8_t> probe;
  // `probe` is thrown away: the conversion only proves that the name is valid UTF-8, and the name
  // itself stays UTF-8.
  if (!Utf8ToUtf16Bytes(name, &probe) || HasControl(name)) return false;
  s = TrimLeft(s);
  if (s.empty() || s.front() != '=') return false;
  s = Trim(s.substr(1));
  // From here on a failure can leave `e` partly filled. Parse then marks the entry as a line,
  // which Serialize writes from `raw`, so these fields do not reach the file.
  e->name = std::move(name);
  e->data.clear();
  if (!s.empty() && s.front() == '"') {
    std::string text;
    if (!ReadQuoted(s, &text) || !Trim(s).empty()) return false;
    if (!Utf8ToUtf16Bytes(text, &e->data) || HasControl(text)) return false;
    // The two zero bytes are the UTF-16 terminator that FormatValue looks for and strips: `"A"` is
    // stored as 41 00 00 00.
    e->data.push_back(0);
    e->data.push_back(0);
    e->type = kTypeString;
    return true;
  }
  if (StartsWithNoCase(s, "dword:")) {
    s.remove_prefix(6);
    // One to eight digits are accepted, so `dword:2` works and the shifts below cannot push a
    // digit out of the 32 bits.
    if (s.empty() || s.size() > 8) return false;
    std::uint32_t v = 0;
    for (char c : s) {
      int d = HexDigit(c);
      if (d < 0) return false;
      v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    e->type = kTypeDword;
    // Stored lowest byte first whatever the machine's byte order: 0x102 gives 02 01 00 00.
    for (int k = 0; k < 4; ++k) e->data.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    return true;
  }
  if (!StartsWithNoCase(s, "hex")) return false;
  s.remove_prefix(3);
  std::uint32_t type = kTypeBinary;
  if (!s.empty() && s.front() == '(') {
    std::size_t close = s.find(')');
    // `close` is also the digit count plus one: 1 means empty brackets, and more than 9 means over
    // eight digits, which would overflow the type.
    if (close == std::string_view::npos || close == 1 || close > 9) return false;
    type = 0;
    for (char c : s.substr(1, close - 1)) {
      int d = HexDigit(c);
      if (d < 0) return false;
      type = (type << 4) | static_cast<std::uint32_t>(d);
    }
    s.remove_prefix(close + 1);
  }
  if (s.empty() || s.front() != ':') return false;
  e->type = type;
  return ParseHexList(s.substr(1), &e->data);
}

bool ParseKey(std::string_view s, std::string* key) {
  s = Trim(s);
  // Three characters at least, so the path between the brackets is never empty and `path.front()`
  // below is valid.
  if (s.size() < 3 || s.front() != '[' || s.back() != ']') return false;
  std::string_view path = s.substr(1, s.size() - 2);
  if (path.front() == '-' || path.find_first_of("[]") != std::string_view::npos) return false;
  std::vector<std::uint8_t> probe;
  if (HasControl(path) || !Utf8ToUtf16Bytes(path, &probe)) return false;
  *key = std::string(path);
  return true;
}

bool EndsWithContinuation(std::string_view line) {
  line = Trim(line);
  return !line.empty() && line.back() == '\\';
}

}  // namespace

Document Parse(std::string_view content, std::vector<std::uint32_t>* badLines) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  // A line end closes a line and does not open another, so "a\n" gives one line and "a\n\n" gives
  // two.
  while (pos < content.size()) {
    std::size_t end = content.find('\n', pos);
    if (end == std::string_view::npos) end = content.size();
    lines.push_back(content.substr(pos, end - pos));
    pos = end + 1;
  }
  Document doc;
  bool inKey = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Entry e;
    e.line = static_cast<std::uint32_t>(i + 1);
    e.raw = std::string(lines[i]);
    std::string_view t = Trim(lines[i]);
    bool ok = true;
    if (t.empty() || t.front() == ';') {
      e.kind = Entry::Kind::kLine;
    } else if (t.front() == '[') {
      ok = ParseKey(t, &e.key);
      e.kind = ok ? Entry::Kind::kKey : Entry::Kind::kLine;
      inKey = ok;  // values under a header that cannot be read belong to no key
    } else if (t.front() == '"' || t.front() == '@') {
      // Join continued hex lists: "…,\" then the rest on the next lines.
      std::string joined(t);
      std::size_t last = i;
      while (EndsWithContinuation(joined) && last + 1 < lines.size()) {
        // Trimmed in place: copying the joined text for every line made a long list
        // quadratic (seconds for a value of a few hundred kilobytes).
        while (IsBlank(joined.back())) joined.pop_back();
        // The backslash found by EndsWithContinuation stops the trimming above, so `joined` cannot
        // run empty there. It is removed now, and `hex:01,\` followed by `  02` becomes
        // `hex:01,02`.
        joined.pop_back();
        ++last;
        joined += Trim(lines[last]);
        e.raw += '\n';
        // `raw` takes each line untrimmed, so an unchanged value is written back with its own
        // breaks and indents.
        e.raw += lines[last];
      }
      // Lines are joined even outside a key, so a value that belongs nowhere stays one entry. A
      // backslash still at the end means the file stopped in the middle of a list.
      ok = inKey && !EndsWithContinuation(joined) && ParseValue(joined, &e);
      e.kind = ok ? Entry::Kind::kValue : Entry::Kind::kLine;
      // Skips the lines already joined; otherwise they would be parsed again and written twice.
      i = last;
    } else {
      ok = false;
    }
    // A continued value is reported once, by its first line.
    if (!ok && badLines) badLines->push_back(e.line);
    doc.entries.push_back(std::move(e));
  }
  return doc;
}

}  // namespace plat::hive
