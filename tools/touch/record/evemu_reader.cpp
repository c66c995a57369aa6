#include "tools/touch/record/evemu_reader.h"

#include <linux/input.h>
#include <sys/types.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace touchtool {

namespace {

// One line at a time, its buffer kept from line to line.
class LineReader {
 public:
  explicit LineReader(std::FILE* file) : file_(file) {}
  ~LineReader() { std::free(buffer_); }
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // False at the end of the file. The line comes without its line break.
  bool Next(std::string_view* line) {
    // getline reuses and may move the buffer, so a line handed out is valid only until the next
    // call.
    const ssize_t n = getline(&buffer_, &capacity_, file_);
    if (n < 0) return false;
    std::size_t length = static_cast<std::size_t>(n);
    while (length > 0 && (buffer_[length - 1] == '\n' || buffer_[length - 1] == '\r')) --length;
    *line = std::string_view(buffer_, length);
    return true;
  }

 private:
  std::FILE* file_;
  char* buffer_ = nullptr;
  std::size_t capacity_ = 0;
};

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

void SkipBlanks(std::string_view* s) {
  while (!s->empty() && IsBlank(s->front())) s->remove_prefix(1);
}

// True for lines that carry nothing: blank lines and comments.
bool IsEmptyLine(std::string_view line) {
  SkipBlanks(&line);
  return line.empty() || line.front() == '#';
}

// The rest is blank or a comment.
bool AtEnd(std::string_view s) {
  SkipBlanks(&s);
  return s.empty() || s.front() == '#';
}

// Takes one number off the front of *s, after any blanks. A sign is accepted in base 10 only. On
// failure *value is unchanged, though the blanks may already be gone from *s.
bool ParseNumber(std::string_view* s, int base, long long minimum, long long maximum,
                 long long* value) {
  SkipBlanks(s);
  std::size_t n = 0;
  if (n < s->size() && ((*s)[n] == '-' || (*s)[n] == '+') && base == 10) ++n;
  const std::size_t digitsStart = n;
  while (n < s->size() && (base == 16 ? std::isxdigit(static_cast<unsigned char>((*s)[n]))
                                      : std::isdigit(static_cast<unsigned char>((*s)[n])))) {
    ++n;
  }
  // Eighteen decimal digits fit a long long, and with a sign they fit the buffer below. Eighteen
  // hexadecimal digits may not fit; strtoll then returns its largest value, which the range check
  // refuses for the small maxima used with base 16.
  if (n == digitsStart || n - digitsStart > 18) return false;
  // The dot is allowed as an end so that the seconds of "12.000345" can be read on their own.
  if (n < s->size() && !IsBlank((*s)[n]) && (*s)[n] != '#' && (*s)[n] != '.') return false;
  // A string_view has no terminating zero, which strtoll needs; the zeroed array supplies it.
  char digits[24] = {};
  std::memcpy(digits, s->data(), n);
  const long long v = std::strtoll(digits, nullptr, base);
  if (v < minimum || v > maximum) return false;
  *value = v;
  s->remove_prefix(n);
  return true;
}

std::string At(const std::string& name, int line, const std::string& what) {
  return name + ":" + std::to_string(line) + ": " + what;
}

// "E: SEC.USEC TYPE CODE VALUE": false when the line is not one.
bool ParseEventLine(std::string_view s, InputEvent* event) {
  s.remove_prefix(2);  // "E:"
  long long sec = 0, usec = 0, type = 0, code = 0, value = 0;
  // The upper bound keeps sec * 1000000 in InputEvent::TimeUs within 64 bits.
  if (!ParseNumber(&s, 10, 0, LLONG_MAX / 1000000, &sec)) return false;
  if (s.empty() || s.front() != '.') return false;
  s.remove_prefix(1);
  // ParseNumber would skip blanks here and accept "12. 345" as a time.
  if (s.empty() || IsBlank(s.front())) return false;
  // Read as a whole number of microseconds, not as a fraction: "E: 12.000345 0003 0035 100" gives
  // sec 12, usec 345, type 3, code 0x35 and value 100.
  if (!ParseNumber(&s, 10, 0, 999999, &usec)) return false;
  if (!ParseNumber(&s, 16, 0, 0xFFFF, &type) || !ParseNumber(&s, 16, 0, 0xFFFF, &code) ||
      !ParseNumber(&s, 10, INT32_MIN, INT32_MAX, &value) || !AtEnd(s)) {
    return false;
  }
  // Stored only after the whole line has parsed, so a bad line leaves *event as it was.
  event->sec = sec;
  event->usec = usec;
  event->type = static_cast<std::uint16_t>(type);
  event->code = static_cast<std::uint16_t>(code);
  event->value = static_cast<std::int32_t>(value);
  return true;
}

bool StartsWithTag(std::string_view line, char tag) {
  return line.size() >= 2 && line[0] == tag && line[1] == ':';
}

bool IsDescriptionLine(std::string_view line) {
  for (char tag : {'N', 'I', 'P', 'B', 'A', 'L', 'S'}) {
    if (StartsWithTag(line, tag)) return true;
  }
  return false;
}

// Bytes of a bit mask, appended at *offset bits.
template <std::size_t N>
bool ReadMaskBytes(std::string_view s, std::bitset<N>* bits, std::size_t* offset) {
  // The offset belongs to the caller and carries on from line to line, as a long mask is split
  // over several. Bytes come lowest bits first: 06 at offset 8 sets bits 9 and 10.
  while (!AtEnd(s)) {
    long long byte = 0;
    if (!ParseNumber(&s, 16, 0, 0xFF, &byte)) return false;
    for (int bit = 0; bit < 8; ++bit, ++*offset) {
      if ((byte >> bit) & 1) {
        // Only a set bit beyond the mask is an error; zero padding past its end is accepted.
        if (*offset >= N) return false;
        bits->set(*offset);
      }
    }
  }
  return true;
}

class EvemuEventReader : public EventReader {
 public:
  // `line` is the number of lines already consumed, so the first line read here is reported as
  // line + 1.
  EvemuEventReader(std::FILE* file, std::string name, int line)
      : lines_(file), name_(std::move(name)), line_(line) {}

  ReadStatus Next(InputEvent* event, std::string* error) override {
    std::string_view line;
    while (lines_.Next(&line)) {
      ++line_;
      if (IsEmptyLine(line) || IsDescriptionLine(line)) continue;
      if (StartsWithTag(line, 'E') && ParseEventLine(line, event)) {
        event->line = line_;
        return ReadStatus::kEvent;
      }
      *error = At(name_, line_, "not an evemu event line");
      return ReadStatus::kError;
    }
    return ReadStatus::kEnd;
  }

 private:
  LineReader lines_;
  std::string name_;
  int line_;
};

}  // namespace

// Fills *device from the description and then settles what depends on several lines, such as which
// codes and axes count. *line is advanced by each consumed line. On failure *device may be partly
// filled.
bool ReadEvemuDevice(std::FILE* file, const std::string& name, int* line, DeviceInfo* device,
                     std::string* error) {
  *device = DeviceInfo{};
  LineReader lines(file);
  std::bitset<kEventTypeCount> types;
  std::array<std::size_t, kEventTypeCount> codeOffset{};
  std::size_t typeOffset = 0, propertyOffset = 0;
  bool named = false;
  std::string_view s;
  for (;;) {
    // Remembered before each read, so that the line which ends the description can be read again.
    // A file that cannot seek fails there, but one holding only a description never needs it.
    const long start = std::ftell(file);
    if (!lines.Next(&s)) break;
    if (IsEmptyLine(s)) {
      ++*line;
      continue;
    }
    if (!IsDescriptionLine(s)) {
      // The first event (or whatever follows): left for the event reader.
      if (!named) {
        *error = At(name, *line + 1,
                    StartsWithTag(s, 'E') ? "events without a device description"
                                          : "not an evemu device description");
        return false;
      }
      if (start < 0 || std::fseek(file, start, SEEK_SET) != 0) {
        *error = name + ": cannot go back in the file";
        return false;
      }
      break;
    }
    // Counted only now: the line that ends the description is left to the event reader, which
    // counts it itself.
    ++*line;
    const char tag = s[0];
    if (!named && tag != 'N') {
      *error = At(name, *line, "an evemu description begins with its N: name line");
      return false;
    }
    s.remove_prefix(2);
    bool ok = true;
    switch (tag) {
      case 'N':
        if (named) {
          ok = false;
          break;
        }
        // Only the one separating blank goes; further blanks and any # belong to the name.
        if (!s.empty() && s.front() == ' ') s.remove_prefix(1);
        device->name.assign(s.data(), s.size());
        named = true;
        break;
      case 'I': {
        long long id[4] = {};
        for (long long& v : id) ok = ok && ParseNumber(&s, 16, 0, 0xFFFF, &v);
        ok = ok && AtEnd(s);
        device->bus = static_cast<std::uint16_t>(id[0]);
        device->vendor = static_cast<std::uint16_t>(id[1]);
        device->product = static_cast<std::uint16_t>(id[2]);
        device->version = static_cast<std::uint16_t>(id[3]);
        break;
      }
      case 'P':
        ok = ReadMaskBytes(s, &device->properties, &propertyOffset);
        break;
      case 'B': {
        long long type = 0;
        ok = ParseNumber(&s, 16, 0, kEventTypeCount - 1, &type);
        if (!ok) break;
        // Type 0 lists the event types themselves; any other type lists its own codes. Each keeps
        // its own offset, so a second B: line for a type continues where the first ended.
        if (type == 0) {
          ok = ReadMaskBytes(s, &types, &typeOffset);
        } else {
          const auto t = static_cast<std::size_t>(type);
          ok = ReadMaskBytes(s, &device->codes[t], &codeOffset[t]);
        }
        break;
      }
      case 'A': {
        long long code = 0, v[5] = {};
        ok = ParseNumber(&s, 16, 0, kAxisCount - 1, &code);
        for (int i = 0; ok && i < 4; ++i) ok = ParseNumber(&s, 10, INT32_MIN, INT32_MAX, &v[i]);
        // Files of format 1.0 end the line before the resolution.
        if (ok && !AtEnd(s)) ok = ParseNumber(&s, 10, INT32_MIN, INT32_MAX, &v[4]);
        ok = ok && AtEnd(s);
        if (!ok) break;
        AxisRange& axis = device->axes[static_cast<std::size_t>(code)];
        axis.minimum = static_cast<std::int32_t>(v[0]);
        axis.maximum = static_cast<std::int32_t>(v[1]);
        axis.fuzz = static_cast<std::int32_t>(v[2]);
        axis.flat = static_cast<std::int32_t>(v[3]);
        axis.resolution = static_cast<std::int32_t>(v[4]);
        break;
      }
      // Parsed only to refuse a malformed line; the values are dropped.
      default: {  // L:, S: the state of a LED or switch, which nothing here uses
        long long code = 0, value = 0;
        ok = ParseNumber(&s, 16, 0, kCodeCount - 1, &code) &&
             ParseNumber(&s, 10, INT32_MIN, INT32_MAX, &value) && AtEnd(s);
        break;
      }
    }
    if (!ok) {
      *error = At(name, *line, std::string("not a valid evemu ") + tag + ": line");
      return false;
    }
  }
  if (!named) {
    *error = At(name, *line, "no evemu device description (no N: line)");
    return false;
  }
  // As libevdev does: codes of a type the device does not declare do not count.
  for (int t = 1; t < kEventTypeCount; ++t) {
    if (!types.test(static_cast<std::size_t>(t)))
      device->codes[static_cast<std::size_t>(t)].reset();
  }
  // The B: line of type 0 went into types, so nothing has filled the EV_SYN codes yet.
  if (types.test(EV_SYN)) {
    for (int code = 0; code <= SYN_MAX; ++code)
      device->codes[EV_SYN].set(static_cast<std::size_t>(code));
  }
  for (int code = 0; code < kAxisCount; ++code) {
    AxisRange& axis = device->axes[static_cast<std::size_t>(code)];
    // The EV_ABS code mask decides, not the presence of an A: line, and a range given for an
    // undeclared axis is wiped. This must follow the reset above, which clears the codes of
    // undeclared types.
    axis.declared = device->HasCode(EV_ABS, code);
    if (!axis.declared) axis = AxisRange{};
  }
  device->touchKey = device->HasCode(EV_KEY, BTN_TOUCH);
  device->source = SourceNumber(device->vendor, device->product);
  return true;
}

std::size_t EvemuWholeLength(std::string_view text, int* cutLine) {
  *cutLine = 0;
  if (text.empty() || text.back() == '\n') return text.size();
  std::size_t whole = 0;
  int lines = 0;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    ++lines;
    if (end == std::string_view::npos) break;  // the cut line
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = end + 1;
    InputEvent event;
    if (StartsWithTag(line, 'E') && ParseEventLine(line, &event) && event.type == EV_SYN &&
        event.code == SYN_REPORT) {
      whole = start;
    }
  }
  *cutLine = lines;
  return whole;
}

std::unique_ptr<EventReader> MakeEvemuEventReader(std::FILE* file, const std::string& name,
                                                  int line) {
  return std::make_unique<EvemuEventReader>(file, name, line);
}

}  // namespace touchtool
