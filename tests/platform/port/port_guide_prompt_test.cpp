// The guide prompt's wire: what a tool encodes the view decodes the same, and every field
// out of range, every wrong size and every unsafe text is refused with its field named.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/port/port_guide_prompt.h"

namespace {

using plat::GuidePrompt;
using plat::GuideStepKind;
using plat::GuideVerdict;
using ::testing::HasSubstr;

// A valid prompt that the tests vary one field at a time. Step 7 lies within 12, a line needs its
// two points, and the second point sits on the edges 1.0 and 0.0, which still count as inside the
// screen.
GuidePrompt Line() {
  GuidePrompt p;
  p.step = 7;
  p.count = 12;
  p.kind = GuideStepKind::kLine;
  p.verdict = GuideVerdict::kFail;
  p.pointCount = 2;
  p.points[0] = {0.05, 0.5};
  p.points[1] = {1.0, 0.0};
  return p;
}

TEST(GuidePromptWire, WhatIsEncodedDecodesTheSame) {
  std::vector<std::uint8_t> payload;
  std::string error;
  // The arrow and the accented letter take several bytes each in UTF-8 but one unit each in
  // UTF-16, so the comparison below also checks that textLength counts units and not bytes.
  ASSERT_TRUE(plat::EncodeGuidePrompt(Line(), "Draw along the line → é", &payload, &error))
      << error;
  GuidePrompt back;
  ASSERT_TRUE(plat::DecodeGuidePrompt(payload.data(), payload.size(), &back, &error)) << error;
  EXPECT_EQ(back.step, 7);
  EXPECT_EQ(back.count, 12);
  EXPECT_EQ(back.kind, GuideStepKind::kLine);
  EXPECT_EQ(back.verdict, GuideVerdict::kFail);
  ASSERT_EQ(back.pointCount, 2);
  EXPECT_DOUBLE_EQ(back.points[0].x, 0.05);
  EXPECT_DOUBLE_EQ(back.points[0].y, 0.5);
  EXPECT_DOUBLE_EQ(back.points[1].x, 1.0);
  EXPECT_EQ(std::u16string(back.text, back.textLength), u"Draw along the line → é");
  // The end of the guide: no step at all.
  ASSERT_TRUE(plat::EncodeGuidePrompt(GuidePrompt{}, "", &payload, &error)) << error;
  // Decodes into the prompt that still holds the line from before, so kNone must really be
  // written. Step 0 of 0 is accepted here, although step 0 is refused for a line.
  ASSERT_TRUE(plat::DecodeGuidePrompt(payload.data(), payload.size(), &back, &error)) << error;
  EXPECT_EQ(back.kind, GuideStepKind::kNone);
}

TEST(GuidePromptWire, EveryBadFieldIsRefusedAndNamed) {
  std::vector<std::uint8_t> good;
  std::string error;
  // The payload comes to 20 bytes: 16 up to the end of the points, 2 for the text length and 2 for
  // "ok".
  ASSERT_TRUE(plat::EncodeGuidePrompt(Line(), "ok", &good, &error));
  // Offsets: 0 step, 2 count, 4 kind, 5 verdict, 6 points, 7 reserved, 8.. points, 16 text.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> payload;
    const char* says;
  };
  // Patches a fresh copy of the good payload, so a case differs from it only in the bytes given.
  // It overwrites and never grows the copy: two bytes at offset 18 just fit into the 20.
  auto with = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
    std::vector<std::uint8_t> p = good;
    for (std::size_t i = 0; i < bytes.size(); ++i) p[at + i] = bytes[i];
    return p;
  };
  std::vector<std::uint8_t> truncated(good.begin(), good.end() - 1);
  std::vector<std::uint8_t> longer = good;
  longer.push_back('!');
  // The stored length and the real size are raised together, to 201 and 219 bytes. Otherwise the
  // size check would refuse the payload before the limit on text was reached.
  std::vector<std::uint8_t> longText = with(16, {201, 0});
  longText.resize(18 + 201, 'a');
  // Two-byte fields are little-endian: {0xE9, 0x03} is 1001 and {0x11, 0x27} is 10001. Of the text
  // cases, C2 85 is valid UTF-8 for the control character U+0085, while C3 28 is a lead byte
  // without its continuation.
  const Case cases[] = {
      {"empty", {}, "payload of 0 bytes"},
      {"cut short", truncated, "bytes"},
      {"a byte more", longer, "expected"},
      {"step 0", with(0, {0, 0}), "step 0 out of range"},
      {"step past the count", with(0, {13, 0}), "step 13 out of range (1 to 12)"},
      {"count too large", with(2, {0xE9, 0x03}), "step count 1001 out of range"},
      {"unknown kind", with(4, {6}), "unknown step kind 6"},
      {"unknown verdict", with(5, {5}), "unknown verdict 5"},
      {"a line of one point", with(6, {1}), "a line has 2 points"},
      {"reserved byte", with(7, {1}), "reserved byte"},
      {"x past the screen", with(8, {0x11, 0x27}), "point 1 outside the screen"},
      {"y past the screen", with(14, {0xFF, 0xFF}), "point 2 outside the screen"},
      {"control character", with(18, {'\n'}), "control character in the text at character 1"},
      {"C1 control", with(18, {0xC2, 0x85}), "control character"},
      {"bad UTF-8", with(18, {0xC3, 0x28}), "not valid UTF-8"},
      {"text too long", longText, "text of 201 bytes (at most 200)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GuidePrompt prompt;
    // Cleared so that a message left by the case before cannot satisfy the checks below.
    error.clear();
    EXPECT_FALSE(plat::DecodeGuidePrompt(c.payload.data(), c.payload.size(), &prompt, &error));
    EXPECT_THAT(error, HasSubstr(c.says));
    EXPECT_THAT(error, HasSubstr("guide prompt: "));
  }
  // The sender checks the same before anything goes out, NaN included.
  GuidePrompt nan = Line();
  // NaN compares false with both bounds, so a test for "below 0 or above 1" alone would let it
  // through.
  nan.points[1].x = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(plat::EncodeGuidePrompt(nan, "ok", &good, &error));
  EXPECT_THAT(error, HasSubstr("point 2 outside the screen"));
  // Keeps the line's two points, so only the changed kind makes the count wrong.
  GuidePrompt tap = Line();
  tap.kind = GuideStepKind::kTap;
  EXPECT_FALSE(plat::EncodeGuidePrompt(tap, "ok", &good, &error));
  EXPECT_THAT(error, HasSubstr("a tap or hold has 1 target"));
  EXPECT_FALSE(plat::EncodeGuidePrompt(Line(), "tab\there", &good, &error));
  EXPECT_THAT(error, HasSubstr("control character"));
}

}  // namespace
