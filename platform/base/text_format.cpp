/*
 * Formats UTF-16 text printf-style into a caller's fixed buffer without allocating. StrVPrintf
 * walks the format once, gathers the flags, width, precision and length of a directive into a
 * Directive, fetches the argument of the matching type and passes it to PutInteger or PutText.
 * These write through one BoundedWriter, which stores what fits and remembers that something was
 * dropped. Arguments are taken strictly in the order of the directives, so a directive whose type
 * differs from what the caller passed also upsets those after it.
 */
#include "platform/base/text.h"

#include <cstdint>

namespace plat {

namespace {

// Writes characters into a fixed buffer, counting what did not fit.
class BoundedWriter {
 public:
  BoundedWriter(char16_t* dst, std::size_t capacity) : dst_(dst), capacity_(capacity) {}
  void Put(char16_t c) {
    // Keeps one slot back for the terminator: with capacity 4, three characters are stored and the
    // fourth sets truncated_. So used_ stays below capacity_, and the write in Finish is in range
    // as long as the capacity is at least 1.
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

// Advances `p` past the digits and returns 0 when there are none, so "%.d" means precision 0.
std::size_t ReadNumber(const char16_t*& p) {
  std::size_t n = 0;
  while (*p >= u'0' && *p <= u'9') {
    n = n * 10 + static_cast<std::size_t>(*p - u'0');
    // Clamped after each digit, not at the end, so n * 10 cannot overflow however long the number:
    // 50001 goes 5, 50, 500, 4096, 4096.
    if (n > kMaxField) n = kMaxField;
    ++p;
  }
  return n;
}

// Called with the same length before and after the body; the `left` flag lets just one of the two
// calls write. The first test also keeps the unsigned subtraction from wrapping.
void Pad(BoundedWriter& out, const Directive& directive, std::size_t bodyLength, bool before) {
  if (directive.width <= bodyLength) return;
  if (before == directive.left) return;  // left-aligned pads after the body, else before
  out.Repeat(u' ', directive.width - bodyLength);
}

void PutInteger(BoundedWriter& out, const Directive& directive, bool negative,
                std::uint64_t magnitude, unsigned base, bool upper) {
  // 64 bits need at most 20 decimal or 16 hexadecimal digits. They are produced lowest first and
  // written out backwards.
  char16_t digits[24];
  std::size_t n = 0;
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  if (magnitude == 0) {
    // Zero with an explicit precision of 0 prints no digit at all, as in C.
    if (!(directive.hasPrecision && directive.precision == 0)) digits[n++] = u'0';
  }
  while (magnitude != 0) {
    digits[n++] = static_cast<char16_t>(set[magnitude % base]);
    magnitude /= base;
  }
  // Precision is a minimum number of digits, the sign not counted: "%8.3d" of -5 has n = 1, two
  // zeros and a body of 4, giving four spaces and "-005".
  std::size_t precisionZeros =
      directive.hasPrecision && directive.precision > n ? directive.precision - n : 0;
  std::size_t body = n + precisionZeros + (negative ? 1 : 0);
  std::size_t padZeros = 0;
  // The zero flag yields to left alignment and to a precision. Raising `body` to the width turns
  // both Pad calls below into no-ops: "%08d" of -42 has a body of 3 and five zeros, giving
  // "-0000042".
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
  // The limit is tested before the character is read, so text without a terminator is fine if the
  // precision does not pass its length.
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
    // Flags may come in either order and repeat; a zero here is a flag, so the width starts at the
    // first other digit.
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
    // Each test reads on only if the one before matched, so the terminator is never passed. "ll"
    // must be tried before "l".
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
            // A short arrives promoted to int; the cast narrows it back, so 65535 under "%hd"
            // prints -1.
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
        // A precision does not apply to a character; kept, "%.0c" would print nothing.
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
      // No argument is consumed. `p` stays on the unknown character, which the main loop then
      // copies as plain text: "%5q" puts "%5" here and "q" on the next pass.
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

}  // namespace plat
