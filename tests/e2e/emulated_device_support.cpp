/*
 * Makes the environment for an emulated device and, for paced runs, serves the socket over which
 * device and test take turns. Create the DevicePacer before the program starts, pass its Settings
 * as `extra`, then alternate NextPause and Resume.
 */
#include "e2e/emulated_device_support.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace e2e {

EnvChanges EmulatedDevice(const std::string& recording, const std::string& desc,
                          const std::map<std::string, std::string>& extra) {
  // A map holds each name once, so an entry in `extra` replaces the default of that name.
  std::map<std::string, std::string> env = {
      {"LD_PRELOAD", Binary("libevdev_preload.so")},
      {"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0"},
      {"ORV_EVDEV_NODE", kEmulatedNode},
      {"ORV_EVDEV_RECORDING", recording}};
  if (!desc.empty()) env["ORV_EVDEV_DESC"] = desc;
  for (const auto& [name, value] : extra) env[name] = value;
  EnvChanges changes;
  for (const auto& [name, value] : env) changes.push_back(name + "=" + value);
  // Removes a description inherited from the test's own environment.
  if (desc.empty()) changes.push_back("ORV_EVDEV_DESC");
  return changes;
}

DevicePacer::DevicePacer(std::string path) : path_(std::move(path)) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path needs room for its final zero byte. A path too long, or a failed bind, leaves
  // listener_ at -1, and NextPause then returns -1 at once.
  if (path_.size() >= sizeof address.sun_path) return;
  std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
  listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ >= 0 &&
      (bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
       listen(listener_, 1) != 0)) {
    close(listener_);
    listener_ = -1;
  }
}

DevicePacer::~DevicePacer() {
  if (device_ >= 0) close(device_);
  if (listener_ >= 0) close(listener_);
  unlink(path_.c_str());
}

std::map<std::string, std::string> DevicePacer::Settings(
    const std::vector<std::size_t>& pauses) const {
  std::string at;
  // Pauses 400 and 700 become "400,700".
  for (std::size_t p : pauses) at += (at.empty() ? "" : ",") + std::to_string(p);
  return {{"ORV_EVDEV_PAUSE_AT", at}, {"ORV_EVDEV_PACER", path_}};
}

int DevicePacer::NextPause(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // One deadline covers the accept and all reads. It stops at 0 because poll takes a negative time
  // as no limit.
  const auto left = [&] {
    return static_cast<int>(std::max<long long>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                 std::chrono::steady_clock::now())
               .count()));
  };
  if (listener_ < 0) return -1;
  if (device_ < 0) {
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, left()) != 1) return -1;
    device_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (device_ < 0) return -1;
  }
  for (;;) {
    // A read may bring part of a line or several: "0\n1" returns 0 and keeps "1" for the next
    // call.
    const std::size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      const int pause = std::atoi(pending_.substr(0, end).c_str());
      pending_.erase(0, end + 1);
      return pause;
    }
    pollfd p{device_, POLLIN, 0};
    if (poll(&p, 1, left()) != 1) return -1;
    char buffer[64];
    const ssize_t n = read(device_, buffer, sizeof buffer);
    if (n <= 0) return -1;
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
}

// False until NextPause has accepted the device's connection.
bool DevicePacer::Resume() {
  return device_ >= 0 && write(device_, "g", 1) == 1;
}

}  // namespace e2e
