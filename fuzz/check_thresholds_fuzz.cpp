// Fuzzes the driver checks' threshold file (name=value lines): a refusal is one line
// naming the file and line; what is taken lies in each threshold's range.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/touch/checks/check_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  touchtool::Thresholds thresholds;
  std::string error;
  if (!touchtool::ParseThresholds(text, "fuzz", &thresholds, &error)) {
    if (error.rfind("fuzz:", 0) != 0 || error.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  for (const touchtool::ThresholdInfo& t : touchtool::ThresholdRegistry()) {
    const double v = thresholds.*(t.field);
    if (!(v >= t.minimum && v <= t.maximum)) std::abort();
  }
  return 0;
}
