// Fuzzes the evemu replay of orvalis-touch: a recording with its own description,
// replayed into a sink that checks every frame it gets.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/checking_sink.h"
#include "tools/touch/evemu_replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "r");
  if (!file) return 0;
  touchtool::DeviceInfo device;
  std::string error;
  fuzzing::CheckingSink sink;
  if (touchtool::ReadEvemuDescription(file, "fuzz", &device, &error)) {
    touchtool::ReplayEvemuEvents(file, "fuzz", device, touchtool::ReplayOptions{}, &sink, &error);
  }
  std::fclose(file);
  return 0;
}
