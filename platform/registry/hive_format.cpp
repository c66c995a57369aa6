// Writing a hive file: keys and values spelled out, and a document back to text.
#include <string>

#include "platform/base/byte_order.h"
#include "platform/base/text_convert.h"
#include "platform/registry/hive_document.h"
#include "platform/registry/hive_syntax.h"

namespace plat::hive {

namespace {

// UTF-16LE bytes (without terminator) to UTF-8; false when they are not text that
// survives the round trip (odd size, NUL or control characters, lone surrogates).
bool Utf16BytesToUtf8(const std::uint8_t* data, std::size_t size, std::string* out) {
  if (size % 2 != 0) return false;
  std::u16string text(size / 2, u'\0');
  for (std::size_t k = 0; k < text.size(); ++k) {
    text[k] = static_cast<char16_t>(LoadU16(data + 2 * k));
    if (text[k] < 0x20 || text[k] == 0x7F) return false;
  }
  return ToUtf8Strict(text, out);
}

// Text must be free of control characters, as only the two escapes ReadQuoted knows are written:
// `C:\a` becomes `"C:\\a"`, but a newline would split the entry.
void AppendQuoted(std::string& out, std::string_view text) {
  out.push_back('"');
  for (char c : text) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
}

}  // namespace

std::string FormatKey(std::string_view path) {
  return "[" + std::string(path) + "]";
}

// Uses a readable form only when parsing it gives back the same type and bytes; everything else
// falls through to a hex list, which can hold any data.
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
  // A dword of another size, say three bytes, goes out as `hex(4):` so that its length survives.
  if (type == kTypeDword && size == 4) {
    const std::uint32_t v = LoadU32(data);
    out += "dword:";
    for (int shift = 28; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 0xF];
    return out;
  }
  // The terminator is cut off because ParseValue adds it back; a string without one is written as
  // `hex(1):`.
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
    // A 32-bit type needs at most eight digits. They are found lowest first and appended in
    // reverse, so 0x12 gives `hex(12):`; the do-while still writes `0` for type 0.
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
    // Keeps room for two digits and a comma. A continuation line starts at column 2 and takes 24
    // bytes, reaching column 74 before its backslash; one more would need 77.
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
    // `raw` lacks its last line end, so a file whose final line had none gains one.
    out += '\n';
  }
  return out;
}

}  // namespace plat::hive
