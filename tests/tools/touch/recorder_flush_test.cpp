// The recorder's FILE.partial: whole reports reach it once the source has been idle for
// 100 ms or a second has gone by, never half a report, so that whatever a kill leaves
// replays; at the end it becomes FILE.
#include <gtest/gtest.h>
#include <linux/input.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/recording_sink.h"
#include "support/test_env.h"
#include "tools/touch/evemu_replay.h"
#include "tools/touch/record/recorder.h"
#include "tools/touch/record/recording.h"

namespace touchtool {
namespace {

namespace fs = std::filesystem;
using testing_support::RecordingPath;

std::vector<InputEvent> Events(const std::string& path, std::string* error) {
  Recording recording;
  std::vector<InputEvent> events;
  if (!OpenRecording(path, "", -1, &recording, error)) return events;
  InputEvent e;
  while (recording.events->Next(&e, error) == ReadStatus::kEvent) events.push_back(e);
  return events;
}

bool IsReport(const InputEvent& e) {
  return e.type == EV_SYN && e.code == SYN_REPORT;
}

class RecorderFlush : public ::testing::TestWithParam<RecordFormat> {
 protected:
  void SetUp() override {
    const std::string source = RecordingPath("EP0430M09.1-finger-drag-up-down.yml");
    ASSERT_TRUE(testing_support::InputExists(source));
    std::string error;
    Recording original;
    ASSERT_TRUE(OpenRecording(source, "", -1, &original, &error)) << error;
    device_ = original.device;
    InputEvent e;
    while (original.events->Next(&e, &error) == ReadStatus::kEvent) events_.push_back(e);
    ASSERT_GT(events_.size(), 40u);
    recorder_ = MakeRecorder(Target(), GetParam(), &error, [this] { return nowUs_; });
    ASSERT_TRUE(recorder_) << error;
    recorder_->OnDevice(device_);
  }
  std::string Target() const { return dirs_.root() + "/out.rec"; }
  std::string Partial() const { return Target() + ".partial"; }
  // Feeds events [from, to) at one clock reading; the index after the last report fed.
  std::size_t Feed(std::size_t from, std::size_t to) {
    std::size_t afterReport = from;
    for (std::size_t i = from; i < to; ++i) {
      recorder_->OnEvent(events_[i]);
      if (IsReport(events_[i])) afterReport = i + 1;
    }
    return afterReport;
  }
  // The events FILE.partial replays now.
  std::vector<InputEvent> InPartial() {
    std::string error;
    std::vector<InputEvent> events = Events(Partial(), &error);
    EXPECT_EQ(error, "");
    return events;
  }
  std::size_t NextReportEnd(std::size_t from) const {
    std::size_t i = from;
    while (!IsReport(events_[i])) ++i;
    return i + 1;
  }

  testing_support::TestDirs dirs_;
  DeviceInfo device_;
  std::vector<InputEvent> events_;
  std::int64_t nowUs_ = 0;
  std::unique_ptr<Recorder> recorder_;
};

TEST_P(RecorderFlush, WholeReportsReachThePartialFileOnceTheSourceIsIdle) {
  // Two whole reports and half of the third.
  const std::size_t whole = NextReportEnd(NextReportEnd(0));
  Feed(0, whole + 1);
  EXPECT_TRUE(InPartial().empty());  // the description alone so far
  nowUs_ += Recorder::kIdleFlushUs - 1;
  recorder_->OnIdle();
  EXPECT_TRUE(InPartial().empty());

  nowUs_ += 1;
  recorder_->OnIdle();
  const std::vector<InputEvent> flushed = InPartial();
  ASSERT_EQ(flushed.size(), whole);  // not the half report
  EXPECT_EQ(flushed.back().usec, events_[whole - 1].usec);
  EXPECT_FALSE(fs::exists(Target()));

  Feed(whole + 1, events_.size());
  std::string error;
  ASSERT_TRUE(recorder_->Close(&error)) << error;
  EXPECT_FALSE(fs::exists(Partial()));
  EXPECT_EQ(Events(Target(), &error).size(), events_.size()) << error;
}

TEST_P(RecorderFlush, ASourceThatNeverRestsIsWrittenOutEverySecond) {
  // A report every 10 ms, never an idle moment.
  std::size_t fed = 0, flushedAt = 0;
  while (fed < events_.size() && flushedAt == 0) {
    fed = Feed(fed, NextReportEnd(fed));
    nowUs_ += 10000;
    recorder_->OnIdle();
    if (!InPartial().empty()) flushedAt = fed;
  }
  ASSERT_NE(flushedAt, 0u);
  EXPECT_GE(nowUs_, Recorder::kLongestUnflushedUs);
  EXPECT_LE(nowUs_, Recorder::kLongestUnflushedUs + 20000);
  EXPECT_EQ(InPartial().size(), flushedAt);
}

// A replay at the recording's pace waits between reports: the reports before a wait
// reach the file during it.
TEST_P(RecorderFlush, APacedReplayWritesOutWhatCameBeforeEachWait) {
  struct Counter : InputEventObserver {
    void OnDevice(const DeviceInfo&) override {}
    void OnEvent(const InputEvent& e) override {
      ++events;
      if (IsReport(e)) whole = events;
    }
    void OnEnd() override {}
    std::size_t events = 0, whole = 0;
  } counter;
  struct IdlePacer : Pacer {
    bool WaitUntil(std::uint64_t) override {
      *now += 2 * Recorder::kIdleFlushUs;
      if (idle_) idle_();
      seen.push_back({check(), counter->whole});
      return true;
    }
    std::int64_t* now;
    Counter* counter;
    std::function<std::size_t()> check;
    std::vector<std::pair<std::size_t, std::size_t>> seen;  // in the file, whole reports read
  } pacer;
  pacer.now = &nowUs_;
  pacer.counter = &counter;
  pacer.check = [this] { return InPartial().size(); };

  std::string error;
  Recording replayed;
  ASSERT_TRUE(OpenRecording(RecordingPath("EP0430M09.1-finger-drag-up-down.yml"), "", -1, &replayed,
                            &error))
      << error;
  recorder_.reset();  // the fixture's, fed by hand
  recorder_ = MakeRecorder(Target(), GetParam(), &error, [this] { return nowUs_; });
  ASSERT_TRUE(recorder_) << error;
  testing_support::RecordingSink sink;
  ReplayOptions options;
  options.pacer = &pacer;
  options.observers = {recorder_.get(), &counter};
  ASSERT_TRUE(ReplayRecording(&replayed, options, &sink, &error)) << error;
  ASSERT_GT(pacer.seen.size(), 10u);
  for (const auto& [inFile, read] : pacer.seen) EXPECT_EQ(inFile, read);
  ASSERT_TRUE(recorder_->Close(&error)) << error;
}

TEST_P(RecorderFlush, ARecordingNeverClosedLeavesNoFile) {
  Feed(0, events_.size());
  recorder_.reset();  // the run failed before its end
  EXPECT_FALSE(fs::exists(Partial()));
  EXPECT_FALSE(fs::exists(Target()));
}

INSTANTIATE_TEST_SUITE_P(Formats, RecorderFlush,
                         ::testing::Values(RecordFormat::kEvemu, RecordFormat::kLibinputYaml),
                         [](const auto& info) {
                           return info.param == RecordFormat::kEvemu ? "evemu" : "yaml";
                         });

}  // namespace
}  // namespace touchtool
