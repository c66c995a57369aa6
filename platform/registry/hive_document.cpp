#include "platform/registry/hive_document.h"

#include <algorithm>

#include "platform/base/text.h"

namespace plat::hive {

namespace {

constexpr std::uint32_t kTypeString = 1;
constexpr std::uint32_t kTypeBinary = 3;
constexpr std::uint32_t kTypeDword = 4;
constexpr std::size_t kHexWrapColumn = 76;  // long hex lists continue on the next line

bool IsSpace(char c) {
  return c == ' ' || c == '\t';
}

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view Trim(std::string_view s) {
  s = TrimLeft(s);
  while (!s.empty() && (IsSpace(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char ToLowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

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
  for (char16_t unit : text) {
    out->push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out->push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return true;
}

// UTF-16LE bytes (without terminator) to UTF-8; false when they are not text that
// survives the round trip (odd size, NUL or control characters, lone surrogates).
bool Utf16BytesToUtf8(const std::uint8_t* data, std::size_t size, std::string* out) {
  if (size % 2 != 0) return false;
  std::size_t n = size / 2;
  auto unit = [data](std::size_t k) {
    return static_cast<char32_t>(data[2 * k] | (data[2 * k + 1] << 8));
  };
  for (std::size_t k = 0; k < n; ++k) {
    char32_t cp = unit(k);
    if (cp < 0x20 || cp == 0x7F) return false;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (k + 1 >= n) return false;
      char32_t low = unit(k + 1);
      if (low < 0xDC00 || low > 0xDFFF) return false;
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
      ++k;
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      return false;
    }
    if (cp < 0x80) {
      out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return true;
}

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
      if (i + 1 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"')) return false;
      ++i;
      c = s[i];
    }
    text->push_back(c);
  }
  if (i >= s.size()) return false;
  s.remove_prefix(i + 1);
  return true;
}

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
  if (!Utf8ToUtf16Bytes(name, &probe) || HasControl(name)) return false;
  s = TrimLeft(s);
  if (s.empty() || s.front() != '=') return false;
  s = Trim(s.substr(1));
  e->name = std::move(name);
  e->data.clear();
  if (!s.empty() && s.front() == '"') {
    std::string text;
    if (!ReadQuoted(s, &text) || !Trim(s).empty()) return false;
    if (!Utf8ToUtf16Bytes(text, &e->data) || HasControl(text)) return false;
    e->data.push_back(0);
    e->data.push_back(0);
    e->type = kTypeString;
    return true;
  }
  if (StartsWithNoCase(s, "dword:")) {
    s.remove_prefix(6);
    if (s.empty() || s.size() > 8) return false;
    std::uint32_t v = 0;
    for (char c : s) {
      int d = HexDigit(c);
      if (d < 0) return false;
      v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    e->type = kTypeDword;
    for (int k = 0; k < 4; ++k) e->data.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    return true;
  }
  if (!StartsWithNoCase(s, "hex")) return false;
  s.remove_prefix(3);
  std::uint32_t type = kTypeBinary;
  if (!s.empty() && s.front() == '(') {
    std::size_t close = s.find(')');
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
  if (s.size() < 3 || s.front() != '[' || s.back() != ']') return false;
  std::string_view path = s.substr(1, s.size() - 2);
  if (path.front() == '-' || path.find_first_of("[]") != std::string_view::npos) return false;
  std::vector<std::uint8_t> probe;
  if (HasControl(path) || !Utf8ToUtf16Bytes(path, &probe)) return false;
  *key = std::string(path);
  return true;
}

void AppendQuoted(std::string& out, std::string_view text) {
  out.push_back('"');
  for (char c : text) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
}

bool EndsWithContinuation(std::string_view line) {
  line = Trim(line);
  return !line.empty() && line.back() == '\\';
}

}  // namespace

Document Parse(std::string_view content, std::vector<std::uint32_t>* badLines) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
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
        while (IsSpace(joined.back()) || joined.back() == '\r') joined.pop_back();
        joined.pop_back();
        ++last;
        joined += Trim(lines[last]);
        e.raw += '\n';
        e.raw += lines[last];
      }
      ok = inKey && !EndsWithContinuation(joined) && ParseValue(joined, &e);
      e.kind = ok ? Entry::Kind::kValue : Entry::Kind::kLine;
      i = last;
    } else {
      ok = false;
    }
    if (!ok && badLines) badLines->push_back(e.line);
    doc.entries.push_back(std::move(e));
  }
  return doc;
}

std::string FormatKey(std::string_view path) {
  return "[" + std::string(path) + "]";
}

std::string FormatValue(std::string_view name, std::uint32_t type, const std::uint8_t* data,
                        std::size_t size) {
  std::string out;
  if (name.empty()) {
    out = "@";
  } else {
    AppendQuoted(out, name);
  }
  out += '=';
  static const char kHex[] = "0123456789abcdef";
  if (type == kTypeDword && size == 4) {
    std::uint32_t v =
        static_cast<std::uint32_t>(data[0]) | (static_cast<std::uint32_t>(data[1]) << 8) |
        (static_cast<std::uint32_t>(data[2]) << 16) | (static_cast<std::uint32_t>(data[3]) << 24);
    out += "dword:";
    for (int shift = 28; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 0xF];
    return out;
  }
  if (type == kTypeString && size >= 2 && size % 2 == 0 && data[size - 1] == 0 &&
      data[size - 2] == 0) {
    std::string text;
    if (Utf16BytesToUtf8(data, size - 2, &text)) {
      AppendQuoted(out, text);
      return out;
    }
  }
  if (type == kTypeBinary) {
    out += "hex:";
  } else {
    out += "hex(";
    char digits[9];
    int n = 0;
    std::uint32_t t = type;
    do {
      digits[n++] = kHex[t & 0xF];
      t >>= 4;
    } while (t != 0);
    while (n > 0) out += digits[--n];
    out += "):";
  }
  std::size_t column = out.size();
  for (std::size_t k = 0; k < size; ++k) {
    if (column + 3 > kHexWrapColumn) {
      out += "\\\n  ";
      column = 2;
    }
    out += kHex[data[k] >> 4];
    out += kHex[data[k] & 0xF];
    column += 2;
    if (k + 1 < size) {
      out += ',';
      ++column;
    }
  }
  return out;
}

std::string Serialize(const Document& doc) {
  std::string out;
  for (const Entry& e : doc.entries) {
    if (!e.formatted) {
      out += e.raw;
    } else if (e.kind == Entry::Kind::kKey) {
      out += FormatKey(e.key);
    } else if (e.kind == Entry::Kind::kValue) {
      out += FormatValue(e.name, e.type, e.data.data(), e.data.size());
    } else {
      out += e.raw;
    }
    out += '\n';
  }
  return out;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
  return true;
}

long FindKey(const Document& doc, std::string_view path) {
  for (std::size_t i = 0; i < doc.entries.size(); ++i) {
    const Entry& e = doc.entries[i];
    if (e.kind == Entry::Kind::kKey && SameName(e.key, path)) return static_cast<long>(i);
  }
  return -1;
}

namespace {

Entry* FindValueMutable(Document& doc, std::string_view path, std::string_view name) {
  bool inSection = false;
  for (Entry& e : doc.entries) {
    if (e.kind == Entry::Kind::kKey) {
      inSection = SameName(e.key, path);
    } else if (inSection && e.kind == Entry::Kind::kValue && SameName(e.name, name)) {
      return &e;
    }
  }
  return nullptr;
}

}  // namespace

const Entry* FindValue(const Document& doc, std::string_view path, std::string_view name) {
  return FindValueMutable(const_cast<Document&>(doc), path, name);
}

bool EnsureKey(Document& doc, std::string_view path) {
  if (FindKey(doc, path) >= 0) return false;
  Entry header;
  header.kind = Entry::Kind::kKey;
  header.formatted = true;
  header.key = std::string(path);
  doc.entries.push_back(std::move(header));
  return true;
}

bool SetValue(Document& doc, std::string_view path, std::string_view name, std::uint32_t type,
              const std::uint8_t* data, std::size_t size) {
  if (Entry* existing = FindValueMutable(doc, path, name)) {
    if (existing->type == type && existing->data.size() == size &&
        (size == 0 || std::equal(data, data + size, existing->data.begin())))
      return false;
    existing->type = type;
    existing->data.assign(data, data + size);
    existing->formatted = true;
    return true;
  }
  EnsureKey(doc, path);
  std::size_t at = static_cast<std::size_t>(FindKey(doc, path)) + 1;
  for (std::size_t i = at; i < doc.entries.size(); ++i) {
    if (doc.entries[i].kind == Entry::Kind::kKey) break;
    if (doc.entries[i].kind == Entry::Kind::kValue) at = i + 1;
  }
  Entry value;
  value.kind = Entry::Kind::kValue;
  value.formatted = true;
  value.name = std::string(name);
  value.type = type;
  value.data.assign(data, data + size);
  doc.entries.insert(doc.entries.begin() + static_cast<std::ptrdiff_t>(at), std::move(value));
  return true;
}

}  // namespace plat::hive
