#include "platform/base/text_convert.h"

namespace plat {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Encodes one code point; returns the bytes written (0 when `room` is too small).
std::size_t EncodeUtf8(char32_t cp, char* out, std::size_t room) {
  if (cp < 0x80) {
    if (room < 1) return 0;
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    if (room < 2) return 0;
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    if (room < 3) return 0;
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  if (room < 4) return 0;
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

// Reads one code point of UTF-16 at text[i] (i < n); lone surrogates become U+FFFD.
char32_t DecodeUtf16(const char16_t* text, std::size_t n, std::size_t& i) {
  char16_t c = text[i++];
  if (c >= 0xD800 && c <= 0xDBFF) {
    if (i < n && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
      char32_t low = text[i++];
      return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (low - 0xDC00);
    }
    return kReplacement;
  }
  if (c >= 0xDC00 && c <= 0xDFFF) return kReplacement;
  return c;
}

}  // namespace

void ToUtf8(std::u16string_view text, std::string* out) {
  out->clear();
  char buf[4];
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = DecodeUtf16(text.data(), text.size(), i);
    out->append(buf, EncodeUtf8(cp, buf, sizeof buf));
  }
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  ToUtf8(text, &out);
  return out;
}

bool ToUtf8Strict(std::u16string_view text, std::string* out) {
  out->clear();
  char buf[4];
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    char32_t cp = DecodeUtf16(text.data(), text.size(), i);
    // U+FFFD written as such is text; one made of a lone surrogate is not.
    if (cp == kReplacement && text[at] != kReplacement) return false;
    out->append(buf, EncodeUtf8(cp, buf, sizeof buf));
  }
  return true;
}

std::string ToUtf8(const char16_t* text) {
  if (!text) return std::string();
  return ToUtf8(std::u16string_view(text));
}

namespace {

// Decodes the UTF-8 sequence at text[*i]. On success stores the code point and moves *i
// past the sequence; on an invalid one moves *i past its lead byte and the continuation
// bytes that belonged to it, and returns false.
bool DecodeUtf8(std::string_view text, std::size_t* i, char32_t* codePoint) {
  const std::size_t n = text.size();
  unsigned char b = static_cast<unsigned char>(text[*i]);
  char32_t cp;
  std::size_t extra;
  char32_t min;
  if (b < 0x80) {
    cp = b, extra = 0, min = 0;
  } else if ((b & 0xE0) == 0xC0) {
    cp = b & 0x1F, extra = 1, min = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    cp = b & 0x0F, extra = 2, min = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    cp = b & 0x07, extra = 3, min = 0x10000;
  } else {
    ++*i;
    return false;
  }
  std::size_t j = 1;
  for (; j <= extra; ++j) {
    if (*i + j >= n) break;
    unsigned char c = static_cast<unsigned char>(text[*i + j]);
    if ((c & 0xC0) != 0x80) break;
    cp = (cp << 6) | (c & 0x3F);
  }
  if (j <= extra || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    *i += j;
    return false;
  }
  *i += extra + 1;
  *codePoint = cp;
  return true;
}

void AppendUtf16(std::u16string* out, char32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out->push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out->push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out->push_back(static_cast<char16_t>(cp));
  }
}

}  // namespace

std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp;
    AppendUtf16(&out, DecodeUtf8(text, &i, &cp) ? cp : kReplacement);
  }
  return out;
}

bool FromUtf8Strict(std::string_view text, std::u16string* out) {
  out->clear();
  out->reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp;
    if (!DecodeUtf8(text, &i, &cp)) return false;
    AppendUtf16(out, cp);
  }
  return true;
}

std::size_t ToUtf8Bounded(const char16_t* text, char* dst, std::size_t capacity) {
  if (!dst || capacity == 0) return 0;
  std::size_t used = 0;
  if (text) {
    std::size_t n = 0;
    while (text[n]) ++n;
    for (std::size_t i = 0; i < n;) {
      char32_t cp = DecodeUtf16(text, n, i);
      std::size_t w = EncodeUtf8(cp, dst + used, capacity - 1 - used);
      if (w == 0) break;  // a character never gets cut in half
      used += w;
    }
  }
  dst[used] = 0;
  return used;
}

}  // namespace plat
