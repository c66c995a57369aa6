#include "platform/base/text.h"

#include <cstdint>

namespace plat {

TextResult StrLength(const char16_t* s, std::size_t max, std::size_t* length) {
  if (length) *length = 0;
  if (!s || !length) return TextResult::kInvalid;
  for (std::size_t i = 0; i < max; ++i) {
    if (s[i] == 0) {
      *length = i;
      return TextResult::kOk;
    }
  }
  return TextResult::kInvalid;
}

TextResult StrCopyN(char16_t* dst, std::size_t capacity, const char16_t* src, std::size_t count) {
  if (!dst || capacity == 0) return TextResult::kInvalid;
  if (!src) {
    dst[0] = 0;
    return TextResult::kInvalid;
  }
  std::size_t i = 0;
  while (i < count && src[i] != 0) {
    if (i + 1 == capacity) {
      dst[i] = 0;
      return TextResult::kTruncated;
    }
    dst[i] = src[i];
    ++i;
  }
  dst[i] = 0;
  return TextResult::kOk;
}

TextResult StrCopy(char16_t* dst, std::size_t capacity, const char16_t* src) {
  return StrCopyN(dst, capacity, src, SIZE_MAX);
}

TextResult StrCat(char16_t* dst, std::size_t capacity, const char16_t* src) {
  if (!dst || capacity == 0) return TextResult::kInvalid;
  std::size_t used = 0;
  if (StrLength(dst, capacity, &used) != TextResult::kOk) {
    // No terminator within the capacity: terminate it where it must end.
    dst[capacity - 1] = 0;
    return TextResult::kInvalid;
  }
  if (!src) return TextResult::kInvalid;
  return StrCopyN(dst + used, capacity - used, src, SIZE_MAX);
}

namespace {

// Writes characters into a fixed buffer, counting what did not fit.
class BoundedWriter {
 public:
  BoundedWriter(char16_t* dst, std::size_t capacity) : dst_(dst), capacity_(capacity) {}
  void Put(char16_t c) {
    if (used_ + 1 < capacity_) {
      dst_[used_++] = c;
    } else {
      truncated_ = true;
    }
  }
  void Repeat(char16_t c, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) Put(c);
  }
  TextResult Finish() {
    dst_[used_] = 0;
    return truncated_ ? TextResult::kTruncated : TextResult::kOk;
  }

 private:
  char16_t* dst_;
  std::size_t capacity_;
  std::size_t used_ = 0;
  bool truncated_ = false;
};

enum class Length { kDefault, kShort, kLong, kLongLong, k64 };

struct Directive {
  bool left = false;
  bool zero = false;
  std::size_t width = 0;
  bool hasPrecision = false;
  std::size_t precision = 0;
};

constexpr std::size_t kMaxField = 4096;  // a width or precision beyond this is clamped

std::size_t ReadNumber(const char16_t*& p) {
  std::size_t n = 0;
  while (*p >= u'0' && *p <= u'9') {
    n = n * 10 + static_cast<std::size_t>(*p - u'0');
    if (n > kMaxField) n = kMaxField;
    ++p;
  }
  return n;
}

void Pad(BoundedWriter& out, const Directive& directive, std::size_t bodyLength, bool before) {
  if (directive.width <= bodyLength) return;
  if (before == directive.left) return;  // left-aligned pads after the body, else before
  out.Repeat(u' ', directive.width - bodyLength);
}

void PutInteger(BoundedWriter& out, const Directive& directive, bool negative,
                std::uint64_t magnitude, unsigned base, bool upper) {
  char16_t digits[24];
  std::size_t n = 0;
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  if (magnitude == 0) {
    if (!(directive.hasPrecision && directive.precision == 0)) digits[n++] = u'0';
  }
  while (magnitude != 0) {
    digits[n++] = static_cast<char16_t>(set[magnitude % base]);
    magnitude /= base;
  }
  std::size_t precisionZeros =
      directive.hasPrecision && directive.precision > n ? directive.precision - n : 0;
  std::size_t body = n + precisionZeros + (negative ? 1 : 0);
  std::size_t padZeros = 0;
  if (directive.zero && !directive.left && !directive.hasPrecision && directive.width > body) {
    padZeros = directive.width - body;
    body = directive.width;
  }
  Pad(out, directive, body, true);
  if (negative) out.Put(u'-');
  out.Repeat(u'0', padZeros + precisionZeros);
  while (n > 0) out.Put(digits[--n]);
  Pad(out, directive, body, false);
}

void PutText(BoundedWriter& out, const Directive& directive, const char16_t* text) {
  if (!text) text = u"(null)";
  std::size_t limit = directive.hasPrecision ? directive.precision : SIZE_MAX;
  std::size_t n = 0;
  while (n < limit && text[n] != 0) ++n;
  Pad(out, directive, n, true);
  for (std::size_t i = 0; i < n; ++i) out.Put(text[i]);
  Pad(out, directive, n, false);
}

}  // namespace

TextResult StrVPrintf(char16_t* dst, std::size_t capacity, const char16_t* format, va_list args) {
  if (!dst || capacity == 0) return TextResult::kInvalid;
  if (!format) {
    dst[0] = 0;
    return TextResult::kInvalid;
  }
  BoundedWriter out(dst, capacity);
  const char16_t* p = format;
  while (*p) {
    if (*p != u'%') {
      out.Put(*p++);
      continue;
    }
    const char16_t* start = p++;
    Directive directive;
    for (;; ++p) {
      if (*p == u'-') {
        directive.left = true;
      } else if (*p == u'0') {
        directive.zero = true;
      } else {
        break;
      }
    }
    directive.width = ReadNumber(p);
    if (*p == u'.') {
      ++p;
      directive.hasPrecision = true;
      directive.precision = ReadNumber(p);
    }
    Length length = Length::kDefault;
    if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') {
      length = Length::k64;
      p += 3;
    } else if (p[0] == u'l' && p[1] == u'l') {
      length = Length::kLongLong;
      p += 2;
    } else if (*p == u'l') {
      length = Length::kLong;
      ++p;
    } else if (*p == u'h') {
      length = Length::kShort;
      ++p;
    }
    char16_t conv = *p;
    switch (conv) {
      case u'd':
      case u'i': {
        std::int64_t v;
        switch (length) {
          case Length::kLong:
            v = va_arg(args, long);
            break;
          case Length::kLongLong:
          case Length::k64:
            v = va_arg(args, long long);
            break;
          case Length::kShort:
            v = static_cast<short>(va_arg(args, int));
            break;
          default:
            v = va_arg(args, int);
        }
        // Magnitude in unsigned arithmetic so the most negative value is safe.
        std::uint64_t magnitude =
            v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
        PutInteger(out, directive, v < 0, magnitude, 10, false);
        ++p;
        break;
      }
      case u'u':
      case u'x':
      case u'X': {
        std::uint64_t v;
        switch (length) {
          case Length::kLong:
            v = va_arg(args, unsigned long);
            break;
          case Length::kLongLong:
          case Length::k64:
            v = va_arg(args, unsigned long long);
            break;
          case Length::kShort:
            v = static_cast<unsigned short>(va_arg(args, unsigned));
            break;
          default:
            v = va_arg(args, unsigned);
        }
        PutInteger(out, directive, false, v, conv == u'u' ? 10 : 16, conv == u'X');
        ++p;
        break;
      }
      case u'c': {
        char16_t c[2] = {static_cast<char16_t>(va_arg(args, int)), 0};
        Directive charSpec = directive;
        charSpec.hasPrecision = false;
        if (c[0] == 0) {
          // A NUL character would end the text here; print nothing for it.
          Pad(out, directive, 0, true);
          Pad(out, directive, 0, false);
        } else {
          PutText(out, charSpec, c);
        }
        ++p;
        break;
      }
      case u's':
        PutText(out, directive, va_arg(args, const char16_t*));
        ++p;
        break;
      case u'%':
        out.Put(u'%');
        ++p;
        break;
      default:
        // Unknown directive: copy it as it stands (the end of the format included).
        for (const char16_t* q = start; q < p; ++q) out.Put(*q);
        break;
    }
  }
  return out.Finish();
}

TextResult StrPrintf(char16_t* dst, std::size_t capacity, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  TextResult r = StrVPrintf(dst, capacity, format, args);
  va_end(args);
  return r;
}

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

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  char buf[4];
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = DecodeUtf16(text.data(), text.size(), i);
    out.append(buf, EncodeUtf8(cp, buf, sizeof buf));
  }
  return out;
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
