// `libinput record` YAML, version 1, as `libinput replay` and libinput's analysis tools
// read it: one device with its evdev description and udev properties, and its events
// grouped into one `evdev` entry per SYN_REPORT frame.
#include <linux/input.h>

#include <cinttypes>
#include <string_view>

#include "platform/base/utf8_sequence.h"
#include "tools/touch/record/recorder.h"
#include "tools/touch/record/yaml_record.h"

namespace touchtool {

namespace {

// Events are grouped by state kept between calls: `inFrame_` tells whether an `evdev` entry is
// open, and `lastReportUs_` holds the previous frame's time. WriteDevice has to run first and
// once, because its output ends with the `events:` key under which WriteEvent nests its entries.
class YamlWriter : public Recorder {
 public:
  using Recorder::Recorder;

  void WriteDevice(const DeviceInfo& device) override {
    Print(
        "# libinput record\n"
        "version: 1\n"
        "ndevices: 1\n"
        "devices:\n"
        "- evdev:\n");
    Print("    # Name: %s\n", Comment(device.name).c_str());
    Print("    # ID: bus 0x%04x vendor 0x%04x product 0x%04x version 0x%04x\n", device.bus,
          device.vendor, device.product, device.version);
    Print("    name: \"%s\"\n", Quoted(device.name).c_str());
    Print("    id: [%d, %d, %d, %d]\n", device.bus, device.vendor, device.product, device.version);
    Print("    codes:\n");
    for (int type = 0; type < kEventTypeCount; ++type) {
      // An event type without codes is skipped before its key is printed, so the list holds no
      // empty entry for it.
      if (!device.codes[static_cast<std::size_t>(type)].any()) continue;
      Print("      %d: [", type);
      // Empty before the first code and a comma after it, so codes 0, 1 and 330 come out as "[0,
      // 1, 330]".
      const char* separator = "";
      for (int code = 0; code < kCodeCount; ++code) {
        if (!device.HasCode(type, code)) continue;
        Print("%s%d", separator, code);
        separator = ", ";
      }
      Print("] # %s\n", EventTypeName(type));
    }
    Print("    absinfo:\n");
    for (int code = 0; code < kAxisCount; ++code) {
      if (!device.Declares(code)) continue;
      const AxisRange& a = device.axes[static_cast<std::size_t>(code)];
      Print("      %d: [%d, %d, %d, %d, %d]\n", code, a.minimum, a.maximum, a.fuzz, a.flat,
            a.resolution);
    }
    Print("    properties: [");
    const char* separator = "";
    for (int p = 0; p < kPropertyCount; ++p) {
      if (!device.properties.test(static_cast<std::size_t>(p))) continue;
      Print("%s%d", separator, p);
      separator = ", ";
    }
    // `hid` is indented less than `name` or `codes`, which ends the `evdev` mapping. The text
    // stops inside the udev list, so the touch screen entry has to be printed next.
    Print("]\n  hid: []\n  udev:\n    properties:\n    - ID_INPUT=1\n");
    if (IsTouchScreen(device)) Print("    - ID_INPUT_TOUCHSCREEN=1\n");
    Print("  quirks: []\n  events:\n");
  }

  void WriteEvent(const InputEvent& e) override {
    // The entry is opened by a frame's first event, not by the previous SYN_REPORT, so a recording
    // that stops after a full frame leaves no empty entry behind.
    if (!inFrame_) {
      Print("%s", "  - evdev:\n");
      inFrame_ = true;
    }
    // The five numbers are the data. The rest of the line follows a '#', so a YAML parser ignores
    // it.
    Print("    - [%3" PRId64 ", %6" PRId64 ", %3d, %3d, %6d] # ", e.sec, e.usec, e.type, e.code,
          e.value);
    if (e.type == EV_SYN && e.code == SYN_REPORT) {
      // The first report has no predecessor and shows +0ms. Later ones show whole milliseconds,
      // cut off: reports at 1000000 and 1008300 us give 8300 / 1000, so +8ms.
      const std::int64_t ms = lastReportUs_ < 0 ? 0 : (e.TimeUs() - lastReportUs_) / 1000;
      lastReportUs_ = e.TimeUs();
      Print("------------ SYN_REPORT (0) ---------- +%" PRId64 "ms\n", ms);
      inFrame_ = false;
    } else {
      Print("%s / %-20s %6d\n", EventTypeName(e.type), EventCodeName(e.type, e.code), e.value);
    }
  }

 private:
  // A double-quoted YAML string: control characters and bytes that are not UTF-8 escaped.
  static std::string Quoted(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (c >= 0x80) {
        // A length of 0 is false and falls through, so this one byte is escaped below and the scan
        // goes on at the next byte.
        if (const std::size_t length = plat::Utf8SequenceLength(std::string_view(text).substr(i))) {
          out.append(text, i, length);
          i += length;
          continue;
        }
      }
      ++i;
      if (c == '"' || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
      } else if (c < 0x20 || c >= 0x7f) {
        // The escape takes four characters and the terminator. `c` is unsigned, so "%02x" gives
        // two digits even for bytes from 0x80.
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02x", c);
        out += escape;
      } else {
        out += static_cast<char>(c);
      }
    }
    return out;
  }
  // The name for a comment line: control characters and bytes beyond ASCII as '?', so
  // that the file stays valid YAML (the quoted name keeps them).
  static std::string Comment(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
      const unsigned char u = static_cast<unsigned char>(c);
      if (u < 0x20 || u >= 0x7f) c = '?';
    }
    return out;
  }

  bool inFrame_ = false;
  // -1 until the first SYN_REPORT has been written.
  std::int64_t lastReportUs_ = -1;
};

}  // namespace

std::unique_ptr<Recorder> MakeYamlWriter(std::unique_ptr<plat::OutputFile> file,
                                         RecorderClock clock) {
  return std::make_unique<YamlWriter>(std::move(file), std::move(clock));
}

}  // namespace touchtool
