// The prompt of one step of a guided validation, as a tool sends it to the view through
// the message port (PortRequest::kGuidePrompt) for the view to draw over the live
// contacts: which step of how many, what kind, where (targets, or a line, in fractions
// of the screen), a short instruction, and the step's verdict once it is done.
//
// Payload (little-endian): u16 step (1-based), u16 count, u8 kind, u8 verdict, u8 points,
// u8 reserved (0), per point u16 x and u16 y in ten-thousandths of the screen (0..10000),
// u16 text length, then that many bytes of UTF-8 text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/port/port.h"

namespace plat {

enum class GuideStepKind : std::uint8_t {
  kNone = 0,  // no step: the guide is over, the prompt is taken away
  kTap = 1,
  kHold = 2,
  kLine = 3,  // exactly two points, the ends of the line
  kFingers = 4,
  kDrumroll = 5,
};
enum class GuideVerdict : std::uint8_t {
  kPending = 0,  // the step is running
  kPass = 1,
  kWarn = 2,
  kFail = 3,
  kNotApplicable = 4,
};

constexpr std::size_t kGuideMaxPoints = 10;
constexpr std::size_t kGuideMaxTextBytes = 200;
constexpr std::uint16_t kGuideMaxSteps = 1000;
constexpr std::uint16_t kGuideUnit = 10000;  // a whole screen in point units

struct GuidePromptPoint {
  double x = 0, y = 0;  // fractions of the screen, 0..1
};

struct GuidePrompt {
  std::uint16_t step = 0;  // 1..count; 0 with kNone
  std::uint16_t count = 0;
  GuideStepKind kind = GuideStepKind::kNone;
  GuideVerdict verdict = GuideVerdict::kPending;
  std::uint8_t pointCount = 0;
  GuidePromptPoint points[kGuideMaxPoints];
  std::uint8_t textLength = 0;  // characters (UTF-16 units) of `text`
  char16_t text[kGuideMaxTextBytes + 1] = {};
};

// Checks `prompt` as the view would and encodes it. False with the field at fault in
// *error.
bool EncodeGuidePrompt(const GuidePrompt& prompt, const std::string& textUtf8,
                       std::vector<std::uint8_t>* payload, std::string* error);
// Decodes and checks every field: sizes, ranges, the kind's points, the text (valid
// UTF-8, no control characters, at most kGuideMaxTextBytes). False with the field at
// fault in *error.
bool DecodeGuidePrompt(const std::uint8_t* payload, std::size_t size, GuidePrompt* prompt,
                       std::string* error);

// Client side: shows `prompt` (its text given as UTF-8) on the running view of
// `className`. status 0 when the view took it, else the reason.
PortReply PortShowGuidePrompt(const std::string& className, const GuidePrompt& prompt,
                              const std::string& textUtf8);

}  // namespace plat
