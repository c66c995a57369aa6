// Raw contacts from the touch input side through "TouchInput" into the running program,
// in companion mode with DisplayMode 3: the dump, the duplicate and size checks.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "e2e/e2e_support.h"
#include "platform/kernel/kernel.h"

namespace {

using e2e::Count;
using e2e::Ctl;
using e2e::Viewer;
using testing_support::TestDirs;

class RawTouchE2E : public ::testing::Test {
 protected:
  void Start(const std::vector<std::pair<std::string, std::string>>& values) {
    companion_ = plat::CreateEvent(u"OrvalisAutoData", false, false);
    ASSERT_NE(companion_, plat::kNoHandle);
    std::vector<std::pair<std::string, std::string>> all = {{"DisplayMode", "dword:00000003"}};
    all.insert(all.end(), values.begin(), values.end());
    e2e::SetRegistryValues(dirs_, all);
    viewer_ = std::make_unique<Viewer>(dirs_);
    ASSERT_TRUE(viewer_->Started()) << viewer_->process().Stderr();
  }
  void TearDown() override {
    if (viewer_) {
      EXPECT_EQ(viewer_->Close(), 0);
    }
    if (companion_) plat::CloseHandle(companion_);
  }

  void Send(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"send"};
    all.insert(all.end(), args.begin(), args.end());
    e2e::ToolResult sent = e2e::Run("orvalis-touch", all);
    ASSERT_EQ(sent.exitCode, 0) << sent.err;
  }

  // Gestures drain the raw packets; the reader thread moves a message a moment after it
  // was written, so gesture until `marker` shows (or give up after many tries).
  std::string GestureUntil(const std::string& marker) {
    std::string log;
    for (int i = 0; i < 200; ++i) {
      Ctl({"gesture", "PAN", "200", "200"});
      log = viewer_->DebugLog();
      if (log.find(marker) != std::string::npos) break;
    }
    return log;
  }

  TestDirs dirs_;
  plat::Handle companion_ = plat::kNoHandle;
  std::unique_ptr<Viewer> viewer_;
};

TEST_F(RawTouchE2E, RepeatedIdInOnePacketIsDumpedAndWarned) {
  Start({{"ShowIDWarning", "dword:00000001"}});
  Send({"x=400,y=800,id=5,flags=DN", "x=600,y=800,id=7,flags=DN", "x=800,y=800,id=5,flags=DN"});
  std::string log = GestureUntil("TP[3 of 3]");
  const std::regex line(
      "TP\\[2 of 3\\]: \\(600,800\\) hSource:00000000 dwID:00000007 dwFlags:00000002 "
      "dwMask:00000000 dwTime:00000000 cxContact:00000000 cyContact:00000000 "
      "dwPropertyOffset:00000000 cbProperty:00000000\n");
  EXPECT_TRUE(std::regex_search(log, line)) << log;
  EXPECT_EQ(Count(log, "TP["), 3u);
  EXPECT_EQ(Count(log, "\nWarning, Duplicate dwID found!"), 1u);
}

TEST_F(RawTouchE2E, ContactSizesAreChecked) {
  Start({{"ShowContactsWarning", "dword:00000001"}});
  struct Case {
    std::string point;
    std::string warning;  // empty: none
  } cases[] = {
      {"x=400,y=400,id=1,mask=4,cx=12,cy=80", ""},
      {"x=400,y=400,id=2,mask=4,cx=11,cy=40",
       "\nContacts Warning: Contact information out of declared range!"},
      {"x=400,y=400,id=3", "\nContacts Warning: Driver is not sending contact width and height!"},
  };
  int dumped = 0;
  for (const Case& c : cases) {
    std::size_t before = viewer_->DebugLog().size();
    Send({c.point});
    ++dumped;
    std::string log = GestureUntil("TP[1 of 1]: (400,400) hSource:00000000 dwID:0000000" +
                                   std::to_string(dumped));
    // The warning comes back through the window procedure after the gesture: one more
    // round trip makes sure it was handled.
    Ctl({"text", "102"});
    std::string added = viewer_->DebugLog().substr(before);
    if (c.warning.empty()) {
      EXPECT_EQ(added.find("Contacts Warning"), std::string::npos) << c.point << "\n" << added;
    } else {
      EXPECT_NE(added.find(c.warning), std::string::npos) << c.point << "\n" << added;
    }
  }
}

// The terminal gets a flood of one warning as one line, and its count at the end; the
// debug log keeps every one.
TEST_F(RawTouchE2E, ARepeatedWarningReachesTheTerminalOnceWithItsCount) {
  Start({{"ShowContactsWarning", "dword:00000001"}});
  for (int i = 1; i <= 3; ++i) {
    Send({"x=400,y=400,id=" + std::to_string(i)});
    GestureUntil("dwID:0000000" + std::to_string(i));
    Ctl({"text", "102"});  // the warning after the gesture is handled too
  }
  EXPECT_EQ(viewer_->Close(), 0);
  const std::string warning =
      "orvalisview: warning: Contacts Warning: Driver is not sending contact width and height!";
  EXPECT_EQ(viewer_->process().Stderr(), warning + "\n" + warning + " (3 times)\n");
  EXPECT_EQ(Count(viewer_->DebugLog(), "\nContacts Warning: Driver is not sending"), 3u);
}

TEST_F(RawTouchE2E, MessageLengthsGiveEmptyOrFullPackets) {
  Start({});
  Send({"--bytes", "45"});
  Send({"--bytes", "0"});
  std::vector<std::string> sixteen;
  for (int i = 0; i < 16; ++i)
    sixteen.push_back("x=" + std::to_string(40 * i) + ",y=40,id=" + std::to_string(i) +
                      ",flags=MV");
  Send(sixteen);
  std::string log = GestureUntil("TP[16 of 16]");
  EXPECT_EQ(Count(log, "TP["), 16u);
  EXPECT_EQ(Count(log, " of 16]: "), 16u);
}

TEST_F(RawTouchE2E, RecordingWithGesturesShowsEveryContactOnce) {
  Start({});
  const std::string events =
      testing_support::RecordingPath("Wacom_ISDv4_E6_Finger.double-center-circle.events");
  const std::string desc = testing_support::RecordingPath("Wacom_ISDv4_E6_Finger.desc");
  ASSERT_TRUE(testing_support::InputExists(events));
  ASSERT_TRUE(testing_support::InputExists(desc));
  std::size_t contacts = 0;
  std::string error;
  ASSERT_TRUE(e2e::ReplayedContacts(events, desc, &contacts, &error)) << error;
  ASSERT_GT(contacts, 100u);

  // At the recording's own pace, as a touch screen would send it.
  e2e::ToolResult replay =
      e2e::Run("orvalis-touch", {"--gestures", "--evemu", events, "--desc", desc});
  ASSERT_EQ(replay.exitCode, 0) << replay.err;
  Ctl({"text", "102"});  // every gesture of the replay has been handled
  std::string log = viewer_->DebugLog();
  EXPECT_EQ(Count(log, "TP["), contacts);
  // None twice: each (id, time) pair is dumped once.
  std::set<std::string> seen;
  const std::regex tp(
      "dwID:([0-9A-F]{8}) dwFlags:[0-9A-F]{8} dwMask:[0-9A-F]{8} dwTime:([0-9A-F]{8})");
  for (std::sregex_iterator it(log.begin(), log.end(), tp), end; it != end; ++it)
    EXPECT_TRUE(seen.insert((*it)[1].str() + "@" + (*it)[2].str()).second) << (*it)[0];
}

}  // namespace
