// Fuzzes the libinput record YAML reader: the document, the device chosen from it and
// each of its events, replayed into a sink that checks every frame it gets.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/checking_sink.h"
#include "tools/touch/record/replay.h"
#include "tools/touch/record/yaml_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte picks the device: 0 for the first touch screen, else an index.
  if (size == 0) return 0;
  const int index = data[0] % 4 - 1;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  touchtool::YamlRecording recording;
  std::string error;
  if (!touchtool::ReadYamlRecording(text, "fuzz", index, &recording, &error)) {
    if (error.rfind("fuzz:", 0) != 0 || error.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  if (recording.device.name.size() > size) std::abort();
  std::string reason;
  fuzzing::CheckingSink sink;
  if (touchtool::FrameTracker::Supports(recording.device, &reason)) {
    touchtool::ReplayEvents(recording.events.get(), recording.device, touchtool::ReplayOptions{},
                            &sink, &error);
  }
  return 0;
}
