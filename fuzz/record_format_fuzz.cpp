// Fuzzes the opening of a recording from its content: the format detection, the evemu
// and the YAML readers behind it, and the replay of what they read, into a sink that
// checks every frame it gets. Errors must be one line that names the file.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/checking_sink.h"
#include "tools/touch/evemu_replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  touchtool::Recording recording;
  std::string error;
  fuzzing::CheckingSink sink;
  const std::string text(reinterpret_cast<const char*>(data), size);
  bool ok = touchtool::OpenRecordingText(text, "fuzz", "", -1, &recording, &error) &&
            touchtool::ReplayRecording(&recording, touchtool::ReplayOptions{}, &sink, &error);
  if (!ok && (error.rfind("fuzz", 0) != 0 || error.find('\n') != std::string::npos)) std::abort();
  return 0;
}
