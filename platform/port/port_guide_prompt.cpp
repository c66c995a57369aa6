/*
 * Turns a guide prompt into the payload of a port request and back. Both directions pass the fixed
 * fields through CheckFields and the text through CheckText, so a sender refuses by the same rules
 * as the receiver; the points are checked apart, as fractions when encoding and as whole units
 * when decoding. The caller's output is written only after the checks have passed, and a refusal
 * returns false with its reason in the error string. PortShowGuidePrompt encodes first and makes
 * the port call only with a payload that passed.
 */
#include "platform/port/port_guide_prompt.h"

#include <cmath>
#include <string_view>

#include "platform/base/byte_order.h"
#include "platform/base/error.h"
#include "platform/base/text_convert.h"

namespace plat {

namespace {

constexpr std::size_t kFixedBytes = 8;  // step, count, kind, verdict, points, reserved
constexpr std::size_t kPointBytes = 4;

// Returns false so that a check can set the message and fail in one return statement.
bool Refuse(std::string* error, std::string text) {
  *error = "guide prompt: " + std::move(text);
  return false;
}

// Everything but the points and the text.
bool CheckFields(std::uint16_t step, std::uint16_t count, std::uint8_t kind, std::uint8_t verdict,
                 std::uint8_t points, std::string* error) {
  // kDrumroll and, below, kNotApplicable are the highest values of their enums. A value added
  // after either must replace it here, or it is refused as unknown.
  if (kind > static_cast<std::uint8_t>(GuideStepKind::kDrumroll))
    return Refuse(error, "unknown step kind " + std::to_string(kind));
  if (verdict > static_cast<std::uint8_t>(GuideVerdict::kNotApplicable))
    return Refuse(error, "unknown verdict " + std::to_string(verdict));
  const auto k = static_cast<GuideStepKind>(kind);
  // The verdict and the text are not restricted further for a prompt of no step.
  if (k == GuideStepKind::kNone) {
    if (step != 0 || count != 0 || points != 0)
      return Refuse(error, "a prompt of no step has no step, count or points");
    return true;
  }
  // The count is checked before the step, since it is the step's upper bound: with a count of 2,
  // step 3 is refused.
  if (count == 0 || count > kGuideMaxSteps)
    return Refuse(error, "step count " + std::to_string(count) + " out of range (1 to " +
                             std::to_string(kGuideMaxSteps) + ")");
  if (step == 0 || step > count)
    return Refuse(error, "step " + std::to_string(step) + " out of range (1 to " +
                             std::to_string(count) + ")");
  // Also protects the fixed `points` array, which the encoder and the decoder index up to this
  // count.
  if (points > kGuideMaxPoints)
    return Refuse(error, std::to_string(points) + " points (at most " +
                             std::to_string(kGuideMaxPoints) + ")");
  if (k == GuideStepKind::kLine && points != 2)
    return Refuse(error, "a line has 2 points, not " + std::to_string(points));
  // The remaining kinds, kFingers and kDrumroll, may have any number of points from 0 to the
  // maximum.
  if ((k == GuideStepKind::kTap || k == GuideStepKind::kHold) && points != 1)
    return Refuse(error, "a tap or hold has 1 target, not " + std::to_string(points));
  return true;
}

// The text as the view keeps it: valid UTF-8 without control characters, within bounds.
bool CheckText(std::string_view utf8, GuidePrompt* prompt, std::string* error) {
  // The byte limit also bounds the UTF-16 length, since no character needs more units than it has
  // UTF-8 bytes. At most 200 units therefore fit `textLength` and leave room for the terminator in
  // `text`.
  if (utf8.size() > kGuideMaxTextBytes)
    return Refuse(error, "text of " + std::to_string(utf8.size()) + " bytes (at most " +
                             std::to_string(kGuideMaxTextBytes) + ")");
  std::u16string wide;
  if (!FromUtf8Strict(utf8, &wide)) return Refuse(error, "text is not valid UTF-8");
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const char16_t c = wide[i];
    // Tab and newline are refused as well, and so are the Unicode line and paragraph separators:
    // the text is a single line.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029)
      return Refuse(error, "control character in the text at character " + std::to_string(i + 1));
  }
  // The encoder passes null, as it needs only the check; the decoder has the text stored.
  if (prompt != nullptr) {
    prompt->textLength = static_cast<std::uint8_t>(wide.size());
    wide.copy(prompt->text, wide.size());
    prompt->text[wide.size()] = u'\0';
  }
  return true;
}

// Rounds to the nearest unit: 0.33337 becomes 3334 and decodes as 0.3334. The fraction must
// already be within 0 to 1, which keeps the result at 10000 or less and inside 16 bits.
std::uint16_t ToUnits(double fraction) {
  return static_cast<std::uint16_t>(std::lround(fraction * kGuideUnit));
}

}  // namespace

// The text sent is `textUtf8`; the `text` and `textLength` of `prompt` are not read.
bool EncodeGuidePrompt(const GuidePrompt& prompt, const std::string& textUtf8,
                       std::vector<std::uint8_t>* payload, std::string* error) {
  if (!CheckFields(prompt.step, prompt.count, static_cast<std::uint8_t>(prompt.kind),
                   static_cast<std::uint8_t>(prompt.verdict), prompt.pointCount, error) ||
      !CheckText(textUtf8, nullptr, error))
    return false;
  for (std::size_t i = 0; i < prompt.pointCount; ++i) {
    const GuidePromptPoint& p = prompt.points[i];
    // Written so that NaN fails too.
    if (!(p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1))
      return Refuse(error, "point " + std::to_string(i + 1) + " outside the screen (0 to 1)");
  }
  payload->clear();
  AppendU16(payload, prompt.step);
  AppendU16(payload, prompt.count);
  AppendU8(payload, static_cast<std::uint8_t>(prompt.kind));
  AppendU8(payload, static_cast<std::uint8_t>(prompt.verdict));
  AppendU8(payload, prompt.pointCount);
  AppendU8(payload, 0);
  for (std::size_t i = 0; i < prompt.pointCount; ++i) {
    AppendU16(payload, ToUnits(prompt.points[i].x));
    AppendU16(payload, ToUnits(prompt.points[i].y));
  }
  // CheckText has limited the size to 200 bytes, so the narrowing loses nothing.
  AppendU16(payload, static_cast<std::uint16_t>(textUtf8.size()));
  payload->insert(payload->end(), textUtf8.begin(), textUtf8.end());
  return true;
}

bool DecodeGuidePrompt(const std::uint8_t* payload, std::size_t size, GuidePrompt* prompt,
                       std::string* error) {
  // The shortest payload is 10 bytes: the fixed fields and a text length of 0.
  if (size < kFixedBytes + 2) return Refuse(error, "payload of " + std::to_string(size) + " bytes");
  const std::uint16_t step = LoadU16(payload), count = LoadU16(payload + 2);
  const std::uint8_t kind = payload[4], verdict = payload[5], points = payload[6];
  if (payload[7] != 0) return Refuse(error, "reserved byte not 0");
  if (!CheckFields(step, count, kind, verdict, points, error)) return false;
  // With 2 points the text length is at 8 + 2 * 4 = 16 and the text at 18, so a 5-byte text needs
  // a payload of exactly 23 bytes.
  const std::size_t textAt = kFixedBytes + points * kPointBytes;
  if (size < textAt + 2) return Refuse(error, "payload of " + std::to_string(size) + " bytes");
  const std::size_t textBytes = LoadU16(payload + textAt);
  if (size != textAt + 2 + textBytes)
    return Refuse(error, "payload of " + std::to_string(size) + " bytes (" +
                             std::to_string(textAt + 2 + textBytes) + " expected)");
  // Filled apart from `*prompt`, so that a refusal further down leaves the caller's prompt as it
  // was.
  GuidePrompt decoded;
  decoded.step = step;
  decoded.count = count;
  decoded.kind = static_cast<GuideStepKind>(kind);
  decoded.verdict = static_cast<GuideVerdict>(verdict);
  decoded.pointCount = points;
  for (std::size_t i = 0; i < points; ++i) {
    const std::uint16_t x = LoadU16(payload + kFixedBytes + i * kPointBytes);
    const std::uint16_t y = LoadU16(payload + kFixedBytes + i * kPointBytes + 2);
    // 10000 itself is allowed: it is the far edge, 1.0.
    if (x > kGuideUnit || y > kGuideUnit)
      return Refuse(error, "point " + std::to_string(i + 1) + " outside the screen (0 to " +
                               std::to_string(kGuideUnit) + ")");
    decoded.points[i] = {static_cast<double>(x) / kGuideUnit, static_cast<double>(y) / kGuideUnit};
  }
  const std::string_view text(reinterpret_cast<const char*>(payload + textAt + 2), textBytes);
  if (!CheckText(text, &decoded, error)) return false;
  *prompt = decoded;
  return true;
}

// A prompt refused here comes back in the form of a port reply, so the caller handles local and
// remote refusals alike.
PortReply PortShowGuidePrompt(const std::string& className, const GuidePrompt& prompt,
                              const std::string& textUtf8) {
  std::vector<std::uint8_t> payload;
  std::string error;
  if (!EncodeGuidePrompt(prompt, textUtf8, &payload, &error))
    return PortReply{static_cast<std::int32_t>(kErrorInvalidParameter), error};
  return PortCall(className, PortRequest::kGuidePrompt, payload);
}

}  // namespace plat
