// Fuzzes the port's guide prompt request as the view decodes it: a prompt taken is within
// every bound the view draws by, a refusal says why, and a prompt taken encodes again to
// one that decodes the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/text_convert.h"
#include "platform/port/port_guide_prompt.h"

namespace {

bool Same(const plat::GuidePrompt& a, const plat::GuidePrompt& b) {
  if (a.step != b.step || a.count != b.count || a.kind != b.kind || a.verdict != b.verdict ||
      a.pointCount != b.pointCount || a.textLength != b.textLength)
    return false;
  for (std::size_t i = 0; i < a.pointCount; ++i) {
    if (a.points[i].x != b.points[i].x || a.points[i].y != b.points[i].y) return false;
  }
  return std::u16string_view(a.text, a.textLength) == std::u16string_view(b.text, b.textLength);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plat::GuidePrompt prompt;
  std::string error;
  if (!plat::DecodeGuidePrompt(data, size, &prompt, &error)) {
    if (error.empty() || error.find('\n') != std::string::npos) __builtin_trap();
    return 0;
  }
  if (prompt.pointCount > plat::kGuideMaxPoints || prompt.textLength > plat::kGuideMaxTextBytes ||
      prompt.text[prompt.textLength] != u'\0' || prompt.step > prompt.count ||
      prompt.count > plat::kGuideMaxSteps)
    __builtin_trap();
  for (std::size_t i = 0; i < prompt.pointCount; ++i) {
    const plat::GuidePromptPoint& p = prompt.points[i];
    if (!(p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1)) __builtin_trap();
  }
  for (std::size_t i = 0; i < prompt.textLength; ++i) {
    if (prompt.text[i] < 0x20 || prompt.text[i] == 0x7F) __builtin_trap();  // drawn as it is
  }
  const std::string text = plat::ToUtf8(std::u16string_view(prompt.text, prompt.textLength));
  std::vector<std::uint8_t> again;
  if (!plat::EncodeGuidePrompt(prompt, text, &again, &error)) __builtin_trap();
  plat::GuidePrompt decoded;
  if (!plat::DecodeGuidePrompt(again.data(), again.size(), &decoded, &error) ||
      !Same(prompt, decoded))
    __builtin_trap();
  return 0;
}
