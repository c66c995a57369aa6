// The evemu recording format as evemu-record writes it (version 1.3): comments naming
// the device, the N:/I:/P:/B:/A: description, then one E: line per event.
#include <linux/input.h>

#include <cinttypes>

#include "tools/touch/record/recorder.h"

namespace touchtool {

namespace {

// One row of the B: section. maxCode is inclusive, and WriteMask turns it into the number of bytes
// that must be covered.
struct MaskType {
  int type;
  int maxCode;  // the kernel's *_MAX for the type: the size of its bit mask
};
// The masks evemu writes, in its order.
constexpr MaskType kMaskTypes[] = {
    {EV_SYN, EV_MAX}, {EV_KEY, KEY_MAX}, {EV_REL, REL_MAX}, {EV_ABS, ABS_MAX}, {EV_MSC, MSC_MAX},
    {EV_SW, SW_MAX},  {EV_LED, LED_MAX}, {EV_SND, SND_MAX}, {EV_REP, REP_MAX}, {EV_FF, FF_MAX}};

// A type counts as declared once one of its code bits is set, so a type without codes is left out.
// The type indexes device.codes directly and must be below kEventTypeCount.
bool DeclaresType(const DeviceInfo& device, int type) {
  return device.codes[static_cast<std::size_t>(type)].any();
}

class EvemuWriter : public Recorder {
 public:
  using Recorder::Recorder;

  void WriteDevice(const DeviceInfo& device) override {
    std::string name = device.name;
    for (char& c : name) {
      if (c == '\n' || c == '\r') c = ' ';
    }
    Print("# EVEMU 1.3\n# Input device name: \"%s\"\n", name.c_str());
    Print("# Input device ID: bus 0x%02x vendor 0x%02x product 0x%02x version 0x%02x\n", device.bus,
          device.vendor, device.product, device.version);
    Print("# Supported events:\n");
    for (int type = 0; type < kEventTypeCount; ++type) {
      if (!DeclaresType(device, type)) continue;
      Print("#   Event type %d (%s)\n", type, EventTypeName(type));
      for (int code = 0; code < kCodeCount; ++code) {
        if (!device.HasCode(type, code)) continue;
        Print("#     Event code %d (%s)\n", code, EventCodeName(type, code));
        if (type != EV_ABS || code >= kAxisCount) continue;
        const AxisRange& a = device.axes[static_cast<std::size_t>(code)];
        Print(
            "#       Value  %6d\n#       Min    %6d\n#       Max    %6d\n"
            "#       Fuzz   %6d\n#       Flat   %6d\n#       Resolution %2d\n",
            a.value, a.minimum, a.maximum, a.fuzz, a.flat, a.resolution);
      }
    }
    Print("# Properties:\n");
    for (int p = 0; p < kPropertyCount; ++p) {
      if (device.properties.test(static_cast<std::size_t>(p))) Print("#   Property  type %d\n", p);
    }
    Print("N: %s\nI: %04x %04x %04x %04x\n", name.c_str(), device.bus, device.vendor,
          device.product, device.version);
    WriteMask("P: ", device.properties, INPUT_PROP_MAX);
    for (const MaskType& m : kMaskTypes) {
      char prefix[8];
      std::snprintf(prefix, sizeof prefix, "B: %02x ", m.type);
      if (m.type == EV_SYN) {
        std::bitset<kCodeCount> types;
        for (int t = 0; t < kEventTypeCount; ++t) {
          if (DeclaresType(device, t)) types.set(static_cast<std::size_t>(t));
        }
        WriteMask(prefix, types, m.maxCode);
      } else {
        WriteMask(prefix, device.codes[static_cast<std::size_t>(m.type)], m.maxCode);
      }
    }
    for (int code = 0; code < kAxisCount; ++code) {
      if (!device.Declares(code)) continue;
      const AxisRange& a = device.axes[static_cast<std::size_t>(code)];
      Print("A: %02x %d %d %d %d %d\n", code, a.minimum, a.maximum, a.fuzz, a.flat, a.resolution);
    }
    Print(
        "################################\n"
        "#      Waiting for events      #\n"
        "################################\n");
  }

  void WriteEvent(const InputEvent& e) override {
    Print("E: %" PRId64 ".%06" PRId64 " %04x %04x %04d\t", e.sec, e.usec, e.type, e.code, e.value);
    if (e.type == EV_SYN && e.code == SYN_REPORT) {
      const std::int64_t ms = lastReportUs_ < 0 ? 0 : (e.TimeUs() - lastReportUs_) / 1000;
      lastReportUs_ = e.TimeUs();
      Print("# ------------ SYN_REPORT (0) ---------- +%" PRId64 "ms\n", ms);
    } else {
      Print("# %s / %-20s %d\n", EventTypeName(e.type), EventCodeName(e.type, e.code), e.value);
    }
  }

 private:
  template <std::size_t N>
  void WriteMask(const char* prefix, const std::bitset<N>& bits, int maxCode) {
    const int bytes = (maxCode + 8) / 8;
    for (int line = 0; line * 8 < bytes; ++line) {
      Print("%s", prefix);
      for (int i = 0; i < 8; ++i) {
        unsigned byte = 0;
        for (int bit = 0; bit < 8; ++bit) {
          const std::size_t code = static_cast<std::size_t>((line * 8 + i) * 8 + bit);
          if (code < N && static_cast<int>(code) <= maxCode && bits.test(code)) byte |= 1u << bit;
        }
        Print(i == 0 ? "%02x" : " %02x", byte);
      }
      Print("\n");
    }
  }

  // Time of the last SYN_REPORT in microseconds; negative until there has been one.
  std::int64_t lastReportUs_ = -1;
};

}  // namespace

std::unique_ptr<Recorder> MakeEvemuWriter(std::unique_ptr<plat::OutputFile> file,
                                          RecorderClock clock) {
  return std::make_unique<EvemuWriter>(std::move(file), std::move(clock));
}

}  // namespace touchtool
