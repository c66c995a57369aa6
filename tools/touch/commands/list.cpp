// orvalis-touch list: every evdev device that can touch, touch screens first, like
// evtest's list: path, kind, slots, size and name.
#include "tools/touch/commands/subcommand.h"
#include "tools/touch/device_list.h"
#include "tools/touch/touch_tool.h"

namespace touchtool {

std::span<const OptionTable> ListTables() {
  static const OptionTable tables[] = {CommonOptions()};
  return tables;
}

int RunListCommand(const ToolOptions&, const ToolIo& io) {
  DeviceScan scan;
  std::string error;
  if (!ScanInputDevices(kInputDir, &scan, &error)) {
    io.err << plat::ErrorLine(kProgram, "cannot list the devices", error);
    return kExitFailed;
  }
  for (const ListedDevice& device : scan.devices) io.out << ListLine(device) << "\n";
  io.out << std::flush;
  if (!scan.unreadable.empty()) {
    const std::size_t n = scan.unreadable.size();
    io.err << plat::WarningLine(kProgram, std::to_string(n) + (n == 1 ? " node" : " nodes") +
                                              " could not be read, first " + scan.unreadable[0]);
  }
  if (scan.devices.empty()) {
    io.err << plat::ErrorLine(kProgram, std::string("no device that can touch in ") + kInputDir,
                              {});
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace touchtool
