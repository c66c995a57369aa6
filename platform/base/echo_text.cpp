#include "platform/base/echo_text.h"

#include "platform/base/utf8_sequence.h"

namespace plat {

namespace {

void AppendHex(std::string* out, unsigned char byte) {
  static const char kHex[] = "0123456789abcdef";
  *out += "\\x";
  *out += kHex[byte >> 4];
  *out += kHex[byte & 0xF];
}

void AppendEchoed(std::string* out, std::string_view text, bool quoting) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7F) {
        AppendHex(out, c);
      } else {
        if (quoting && (c == '"' || c == '\\')) *out += '\\';
        *out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    const std::size_t n = Utf8SequenceLength(text.substr(i));
    // U+0080..U+009F, the C1 controls (CSI among them), are C2 80..C2 9F.
    const bool c1 = n == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
    if (n == 0 || c1) {
      for (std::size_t k = 0; k < (c1 ? 2 : 1); ++k)
        AppendHex(out, static_cast<unsigned char>(text[i + k]));
      i += c1 ? 2 : 1;
      continue;
    }
    out->append(text.substr(i, n));
    i += n;
  }
}

}  // namespace

std::string EchoText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendEchoed(&out, text, false);
  return out;
}

std::string QuotedText(std::string_view text) {
  std::string out = "\"";
  out.reserve(text.size() + 2);
  AppendEchoed(&out, text, true);
  return out + "\"";
}

}  // namespace plat
