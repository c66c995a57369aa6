// Fuzzes the opening of a recording from its content: the format detection, the evemu
// and the YAML readers behind it, and the replay of what they read, into a sink that
// checks every frame it gets. Errors must be one line that names the file.
#include <cstdint>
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
  touchtool::Recording recording;
  std::string error;
  CheckingSink sink;
  const std::string text(reinterpret_cast<const char*>(data), size);
  bool ok = touchtool::OpenRecordingText(text, "fuzz", "", -1, &recording, &error) &&
            touchtool::ReplayRecording(&recording, touchtool::ReplayOptions{}, &sink, &error);
  if (!ok && (error.rfind("fuzz", 0) != 0 || error.find('\n') != std::string::npos)) std::abort();
  return 0;
}
