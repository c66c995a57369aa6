// Fuzzes the guide's threshold file (NAME=VALUE lines): a refusal is one line naming the
// file and line and leaves the thresholds as they were; what is taken is above 0 and up
// to 1000.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/touch/guide/thresholds.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  touchtool::GuideThresholds thresholds;
  const touchtool::GuideThresholds before = thresholds;
  std::string error;
  if (!touchtool::ParseGuideThresholds(text, "fuzz", &thresholds, &error)) {
    if (error.rfind("fuzz:", 0) != 0 || error.find('\n') != std::string::npos) std::abort();
    for (const auto& f : touchtool::GuideThresholdFields()) {
      if (thresholds.*(f.field) != before.*(f.field)) std::abort();
    }
    return 0;
  }
  for (const auto& f : touchtool::GuideThresholdFields()) {
    const double v = thresholds.*(f.field);
    if (!(v > 0 && v <= 1000)) std::abort();
  }
  return 0;
}
