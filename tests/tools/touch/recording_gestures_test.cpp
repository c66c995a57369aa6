// Real recordings replayed through orvalis-touch's reader into the gesture recognizer,
// with the recording's own clock: what a touch screen's driver sends becomes gestures.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/gesture/engine/gesture_recognizer.h"
#include "support/test_env.h"
#include "tools/touch/evemu_replay.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Feeds every frame of the replay to a recognizer, in screen pixels, and keeps what it
// delivers.
class RecognizerFeed : public touchtool::TouchSink, public plat::GestureSink {
 public:
  RecognizerFeed() : recognizer_(plat::GestureMetrics{}, 96, this) {}

  bool SendFrame(const TouchPoint* points, std::uint32_t count, std::string*) override {
    plat::ContactInput input[16];
    for (std::uint32_t i = 0; i < count; ++i) {
      const TouchPoint& p = points[i];
      plat::ContactPhase phase = (p.dwFlags & kTouchFlagUp)     ? plat::ContactPhase::kUp
                                 : (p.dwFlags & kTouchFlagDown) ? plat::ContactPhase::kDown
                                                                : plat::ContactPhase::kMove;
      input[i] = {static_cast<std::int32_t>(p.dwID), p.x / 4, p.y / 4, phase};
    }
    if (count > 0) recognizer_.OnFrame(input, static_cast<int>(count), points[0].dwTime);
    return true;
  }
  bool SendBytes(std::uint32_t, std::string*) override { return true; }
  void Warn(const std::string&) override {}

  plat::Hwnd TargetAt(std::int32_t, std::int32_t) override { return 1; }
  bool WantsDirectManipulation(plat::Hwnd) override { return false; }
  void Deliver(plat::Hwnd, const plat::GestureRecord& record) override {
    records.push_back(record);
  }

  std::vector<plat::GestureRecord> Of(std::uint32_t id) const {
    std::vector<plat::GestureRecord> out;
    for (const auto& r : records)
      if (r.id == id) out.push_back(r);
    return out;
  }

  std::vector<plat::GestureRecord> records;

 private:
  plat::GestureRecognizer recognizer_;
};

void Replay(const std::string& events, const std::string& desc, RecognizerFeed* feed) {
  const std::string eventsPath = testing_support::RecordingPath(events);
  const std::string descPath = testing_support::RecordingPath(desc);
  ASSERT_TRUE(testing_support::InputExists(eventsPath));
  ASSERT_TRUE(testing_support::InputExists(descPath));
  touchtool::ReplayOptions options;
  options.screen = {800, 480};
  std::string error;
  ASSERT_TRUE(touchtool::ReplayEvemuFile(eventsPath, descPath, options, feed, &error)) << error;
}

TEST(RecordingGestures, TwoFingerCircleRotatesSmoothly) {
  RecognizerFeed feed;
  ASSERT_NO_FATAL_FAILURE(Replay("Wacom_ISDv4_E6_Finger.double-center-circle.events",
                                 "Wacom_ISDv4_E6_Finger.desc", &feed));
  std::vector<plat::GestureRecord> rotates = feed.Of(plat::kGidRotate);
  ASSERT_GE(rotates.size(), 20u);
  EXPECT_EQ(rotates.front().flags & plat::kGfBegin, plat::kGfBegin);
  // After the first (the absolute angle), each carries the turn since the start; between
  // two messages it changes by a few degrees, never by a jump.
  double turned = 0;
  for (std::size_t i = 2; i < rotates.size(); ++i) {
    if (rotates[i].flags & plat::kGfBegin) continue;  // a new rotation in the same group
    if (rotates[i - 1].flags & plat::kGfBegin) continue;
    double previous =
        plat::RotateArgumentToAngle(static_cast<std::uint32_t>(rotates[i - 1].arguments));
    double current = plat::RotateArgumentToAngle(static_cast<std::uint32_t>(rotates[i].arguments));
    EXPECT_LT(std::fabs(current - previous) * 180 / kPi, 20.0) << "message " << i;
    turned = std::max(turned, std::fabs(current));
  }
  // The pair circles the centre side by side, so its line turns by a few tens of degrees
  // only: past the threshold, never by much more.
  EXPECT_GT(turned * 180 / kPi, 10.0);
  EXPECT_LT(turned * 180 / kPi, 45.0);
}

TEST(RecordingGestures, TwoFingerScrollPansWithTheFingerDistance) {
  RecognizerFeed feed;
  ASSERT_NO_FATAL_FAILURE(Replay("EP0430M09.2-finger-scroll-down.events", "EP0430M09.desc", &feed));
  std::vector<plat::GestureRecord> pans = feed.Of(plat::kGidPan);
  ASSERT_GE(pans.size(), 10u);
  int twoFinger = 0;
  for (const auto& p : pans) twoFinger += (p.arguments >> 32) != 0;
  EXPECT_GT(twoFinger, 5);
  // The fingers travel a long way up the screen and hardly sideways (scrolling the
  // content down).
  EXPECT_LT(pans.back().y, pans.front().y - 100);
  EXPECT_LT(std::abs(pans.back().x - pans.front().x), 60);
  EXPECT_EQ(feed.records.front().id, plat::kGidBegin);
  EXPECT_EQ(feed.records.back().id, plat::kGidEnd);
}

TEST(RecordingGestures, FastTapsAreSelects) {
  RecognizerFeed feed;
  ASSERT_NO_FATAL_FAILURE(Replay("Atmel_maXTouch_Touchscreen.1-finger-fast-taps.events",
                                 "Atmel_maXTouch_Touchscreen.desc", &feed));
  std::size_t taps = feed.Of(plat::kGidSelect).size() + feed.Of(plat::kGidDoubleSelect).size();
  EXPECT_GE(taps, 3u);
  EXPECT_EQ(feed.Of(plat::kGidBegin).size(), feed.Of(plat::kGidEnd).size());
}

}  // namespace
