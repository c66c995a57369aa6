/*
 * Writes a device's declaration as plain text, one labelled line per property group followed by a
 * table of its absolute axes. DescribeDevice builds the whole string from the DeviceInfo alone,
 * reading no events, and the small helpers above it supply names, hex digits and sizes. Values
 * without a known name are shown by number, so that nothing declared is left out.
 */
#include "tools/touch/checks/device_description.h"

#include <libevdev/libevdev.h>
#include <linux/input.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "platform/base/echo_text.h"
#include "tools/touch/checks/check_group.h"
#include "tools/touch/checks/contact_stream.h"

namespace touchtool {

namespace {

// The mask keeps the result to four digits, which fit the buffer with their terminator: 0x46d
// gives "046d".
std::string Hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04x", value & 0xFFFF);
  return text;
}

// Null for a bus not listed here; the caller then prints the number alone.
const char* BusName(unsigned bus) {
  switch (bus) {
    case BUS_PCI:
      return "PCI";
    case BUS_USB:
      return "USB";
    case BUS_BLUETOOTH:
      return "Bluetooth";
    case BUS_VIRTUAL:
      return "virtual";
    case BUS_I8042:
      return "i8042";
    case BUS_RS232:
      return "serial";
    case BUS_I2C:
      return "I2C";
    case BUS_HOST:
      return "host";
    case BUS_SPI:
      return "SPI";
    case BUS_RMI:
      return "RMI";
    default:
      return nullptr;
  }
}

std::string AxisName(int code) {
  const char* name = libevdev_event_code_get_name(EV_ABS, static_cast<unsigned>(code));
  return name ? name : "ABS_" + Hex4(static_cast<unsigned>(code));
}

// (maximum - minimum) / resolution, as the kernel documents it.
double SizeMm(const AxisRange& axis) {
  // Converted to double before the subtraction, which could overflow in 32 bits. The resolution
  // must not be 0, so callers test it first. A range of 0 to 4095 at 40 units per mm gives 102.375
  // mm.
  return (static_cast<double>(axis.maximum) - axis.minimum) / axis.resolution;
}

}  // namespace

std::string DescribeDevice(const DeviceInfo& d) {
  // Each label is padded to 12 characters, so that the values start in one column; a new line has
  // to keep that width.
  std::string text = "name        " + plat::EchoText(d.name) + "\n";
  const char* bus = BusName(d.bus);
  text += "bus         0x" + Hex4(d.bus) + (bus ? std::string(" (") + bus + ")" : "") + "\n";
  text += "vendor      0x" + Hex4(d.vendor) + "\n";
  text += "product     0x" + Hex4(d.product) + "\n";
  text += "version     0x" + Hex4(d.version) + "\n";

  std::string properties;
  for (std::size_t p = 0; p < d.properties.size(); ++p) {
    if (!d.properties.test(p)) continue;
    const char* name = libevdev_property_get_name(static_cast<unsigned>(p));
    properties += std::string(properties.empty() ? "" : ", ") +
                  (name ? name : "property " + std::to_string(p));
  }
  text += std::string("properties  ") +
          (d.properties.test(INPUT_PROP_DIRECT) ? "direct" : "not direct") +
          (properties.empty() ? "" : " (" + properties + ")") + "\n";

  if (d.Declares(ABS_MT_SLOT)) {
    // In 64 bits: ABS_MT_SLOT may declare 0..INT_MAX, or a range that holds no slot.
    const AxisRange& slot = d.Axis(ABS_MT_SLOT);
    // Both ends count, so 0..9 is 10 slots. A range that starts elsewhere than 0 is reported as
    // none, whatever its length.
    const std::int64_t slots = std::int64_t{slot.maximum} - slot.minimum + 1;
    if (slots <= 0 || slot.minimum != 0) {
      text += "slots       none that count (ABS_MT_SLOT " + std::to_string(slot.minimum) + ".." +
              std::to_string(slot.maximum) + ")\n";
    } else {
      text += "slots       " + std::to_string(slots);
      if (slots > ContactStream::kMaxSlots) {
        text += " (the first " + std::to_string(ContactStream::kMaxSlots) + " are followed)";
      }
      text += "\n";
    }
  } else if (d.Declares(ABS_MT_POSITION_X)) {
    text += "slots       none (contacts in SYN_MT_REPORT reports)\n";
  } else {
    text += "slots       none (single touch)\n";
  }
  // Each axis falls back to its single-touch code on its own, when the multitouch one is not
  // declared.
  const AxisRange& x = d.Axis(d.Declares(ABS_MT_POSITION_X) ? ABS_MT_POSITION_X : ABS_X);
  const AxisRange& y = d.Axis(d.Declares(ABS_MT_POSITION_Y) ? ABS_MT_POSITION_Y : ABS_Y);
  if (x.declared && y.declared && x.resolution > 0 && y.resolution > 0) {
    text += "size        " + FormatFigure(SizeMm(x)) + " x " + FormatFigure(SizeMm(y)) + " mm\n";
  } else {
    text += "size        unknown (no resolution on the position axes)\n";
  }

  std::vector<std::array<std::string, 7>> rows;
  // The headings are a row like the others, so they count towards the column widths, and a table
  // of one row means that no axis was declared.
  rows.push_back({"axis", "min", "max", "resolution", "fuzz", "flat", "size"});
  for (int code = 0; code < kAxisCount; ++code) {
    if (!d.Declares(code)) continue;
    const AxisRange& a = d.Axis(code);
    rows.push_back({AxisName(code), std::to_string(a.minimum), std::to_string(a.maximum),
                    a.resolution > 0 ? std::to_string(a.resolution) + "/mm" : "-",
                    std::to_string(a.fuzz), std::to_string(a.flat),
                    a.resolution > 0 ? FormatFigure(SizeMm(a)) + " mm" : "-"});
  }
  if (rows.size() == 1) return text + "axes        none\n";
  std::array<std::size_t, 7> width{};
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < width.size(); ++c) width[c] = std::max(width[c], row[c].size());
  }
  for (const auto& row : rows) {
    // The axis name is padded on the right. No subtraction here or below can wrap, as width holds
    // the longest cell of each column.
    std::string line = row[0] + std::string(width[0] - row[0].size(), ' ');
    // Numbers right-aligned under their headings.
    for (std::size_t c = 1; c < width.size(); ++c) {
      // The 2 is the gap between columns: "40" in a column 5 wide gets 5 spaces before it.
      line += std::string(width[c] - row[c].size() + 2, ' ') + row[c];
    }
    text += line + "\n";
  }
  return text;
}

}  // namespace touchtool
