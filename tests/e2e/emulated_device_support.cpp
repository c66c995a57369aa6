/*
 * Turns a recording and its description into the environment changes that make a child load the
 * preload library.
 */
#include "e2e/emulated_device_support.h"

namespace e2e {

EnvChanges EmulatedDevice(const std::string& recording, const std::string& desc,
                          const std::map<std::string, std::string>& extra) {
  std::map<std::string, std::string> env = {
      {"LD_PRELOAD", Binary("libevdev_preload.so")},
      {"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0"},
      {"ORV_EVDEV_NODE", kEmulatedNode},
      {"ORV_EVDEV_RECORDING", recording}};
  if (!desc.empty()) env["ORV_EVDEV_DESC"] = desc;
  // Applied last, so `extra` can replace a default above.
  for (const auto& [name, value] : extra) env[name] = value;
  EnvChanges changes;
  for (const auto& [name, value] : env) changes.push_back(name + "=" + value);
  // A bare name removes a description inherited from the test's own environment.
  if (desc.empty()) changes.push_back("ORV_EVDEV_DESC");
  return changes;
}

}  // namespace e2e
