// Fuzzes the evemu replay of orvalis-touch: a recording with its own description,
// replayed into a sink that checks every frame it gets.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/touch/evemu_replay.h"

namespace {

class CheckingSink : public touchtool::TouchSink {
 public:
  bool SendFrame(const TouchPoint* points, std::uint32_t count, std::string*) override {
    if (count == 0 || count > kMaxTouchPoints) std::abort();
    for (std::uint32_t i = 0; i < count; ++i) {
      if (points[i].x < 0 || points[i].x >= 800 * 4 || points[i].y < 0 || points[i].y >= 480 * 4)
        std::abort();
    }
    return true;
  }
  bool SendBytes(std::uint32_t, std::string*) override { return true; }
  void Warn(const std::string&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "r");
  if (!file) return 0;
  touchtool::DeviceInfo device;
  std::string error;
  CheckingSink sink;
  if (touchtool::ReadEvemuDescription(file, "fuzz", &device, &error)) {
    touchtool::ReplayEvemuEvents(file, "fuzz", device, touchtool::ReplayOptions{}, &sink, &error);
  }
  std::fclose(file);
  return 0;
}
