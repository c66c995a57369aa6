// Fuzzes the touch script parser of orvalis-touch --script.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tools/touch/touch_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<touchtool::ScriptStep> steps;
  int line = 0;
  std::string error;
  const bool ok = touchtool::ParseTouchScript(text, &steps, &line, &error);
  if (!ok && (line <= 0 || error.empty())) std::abort();  // a failure always names its line
  // Runs after a failed parse too, so steps left behind by a failure have to keep the same limits.
  // A raw step is held to kTouchMessageMax bytes; a step of points needs at least one and at most
  // kMaxTouchPoints.
  for (const touchtool::ScriptStep& s : steps) {
    if (s.rawBytes ? s.bytes > kTouchMessageMax
                   : s.points.empty() || s.points.size() > kMaxTouchPoints)
      std::abort();
  }
  return 0;
}
