// orvalis-touch run in process against a real "TouchInput" queue read by the test.
#include <evemu.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/input.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <sstream>
#include <thread>

#include "platform/base/error.h"
#include "platform/kernel/kernel.h"
#include "platform/port/port.h"
#include "platform/queue/message_queue.h"
#include "platform/window/window.h"
#include "platform/window/window_system.h"
#include "protocol/orvalis_protocol.h"
#include "support/recording_sink.h"
#include "support/test_env.h"
#include "tools/touch/evemu_replay.h"
#include "tools/touch/touch_tool.h"

namespace touchtool {
namespace {

// Calls RunTouchTool as a program's main would and judges it by its exit code, its two output
// streams and the messages that reach the "TouchInput" queue. The fixture opens the reading side
// of the queue before each test, Run starts the tool and Read takes out the messages. Runs that
// must be watched while they go have the tool on a second thread, joined before its exit code and
// output are looked at. The recording tests replay the files the tool wrote and compare them with
// their source.
constexpr plat::QueueOptions kReaderOptions = {20, 0, 20, 704, 1};

class TouchToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    queue_ = plat::CreateMsgQueue(u"TouchInput", &kReaderOptions);
    ASSERT_NE(queue_, plat::kNoHandle);
  }
  // A test that closes the queue itself has to set queue_ to kNoHandle, or the same handle would
  // be closed twice.
  void TearDown() override { plat::CloseHandle(queue_); }

  // The streams are emptied first, so a test sees only the output of its latest run. stop_ is
  // passed by reference and not reset: once true, it stays true for later runs in the same test.
  int Run(const std::vector<std::string>& args) {
    out_.str("");
    err_.str("");
    return RunTouchTool(args, out_, err_, stop_);
  }
  // The next message, or false when none is waiting.
  bool Read(std::vector<unsigned char>* message, std::uint32_t timeoutMs = 0) {
    // The filler 0xAA makes bytes the queue did not write visible, which the test for zero bytes
    // depends on. After a failed read the message keeps its full 704 bytes, so its content must
    // not be used then.
    message->assign(704, 0xAA);
    std::uint32_t bytes = 0, flags = 0;
    if (!plat::ReadMsgQueue(queue_, message->data(), 704, &bytes, timeoutMs, &flags)) return false;
    message->resize(bytes);
    return true;
  }
  std::vector<TouchPoint> Points(const std::vector<unsigned char>& m) {
    // The division drops an incomplete last point: 45 bytes give one point of 44, and an empty
    // message gives none.
    std::vector<TouchPoint> points(m.size() / sizeof(TouchPoint));
    std::memcpy(points.data(), m.data(), points.size() * sizeof(TouchPoint));
    return points;
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dirs_.root() + "/" + name;
    testing_support::WriteFile(path, text);
    return path;
  }

  testing_support::TestDirs dirs_;
  plat::Handle queue_ = plat::kNoHandle;
  std::ostringstream out_, err_;
  std::atomic<bool> stop_{false};
};

TEST_F(TouchToolTest, SendWritesOneMessageOfThePoints) {
  // One argument is one point, with its fields joined by commas. The repeated id 5 is neither
  // merged nor refused, so three points of 44 bytes make a message of 132.
  ASSERT_EQ(Run({"send", "x=400,y=800,id=5,flags=DN", "id=7,mask=4,cx=12,cy=80", "id=5"}), 0)
      << err_.str();
  std::vector<unsigned char> m;
  ASSERT_TRUE(Read(&m));
  ASSERT_EQ(m.size(), 3 * sizeof(TouchPoint));
  const std::vector<TouchPoint> p = Points(m);
  EXPECT_EQ(p[0].x, 400);
  EXPECT_EQ(p[0].y, 800);
  EXPECT_EQ(p[0].dwFlags, kTouchFlagDown);
  EXPECT_EQ(p[1].dwID, 7u);
  EXPECT_EQ(p[1].cyContact, 80u);
  EXPECT_EQ(p[2].dwID, 5u);
  EXPECT_FALSE(Read(&m));
}

TEST_F(TouchToolTest, SendBytesWritesZeroBytes) {
  // 45 is one byte more than a point, 0 must still arrive as a message of its own, and 704 is the
  // length of 16 points, the most there may be.
  for (std::uint32_t size : {45u, 0u, 704u}) {
    ASSERT_EQ(Run({"send", "--bytes", std::to_string(size)}), 0) << err_.str();
    std::vector<unsigned char> m;
    ASSERT_TRUE(Read(&m));
    EXPECT_EQ(m.size(), size);
    EXPECT_EQ(std::count(m.begin(), m.end(), 0), static_cast<long>(size));
  }
}

TEST_F(TouchToolTest, ScriptSendsItsLinesInOrder) {
  const std::string script = Write("tap.script",
                                   "# tap\n"
                                   "frame x=4,y=8,id=1,flags=DN\n"
                                   "+10 bytes 45\n"
                                   "+10 frame x=4,y=8,id=1,flags=UP\n");
  ASSERT_EQ(Run({"--script", script, "--fast"}), 0) << err_.str();
  std::vector<unsigned char> m;
  ASSERT_TRUE(Read(&m));
  ASSERT_EQ(m.size(), 44u);
  EXPECT_EQ(Points(m)[0].dwFlags, kTouchFlagDown);
  ASSERT_TRUE(Read(&m));
  EXPECT_EQ(m.size(), 45u);
  ASSERT_TRUE(Read(&m));
  EXPECT_EQ(Points(m)[0].dwFlags, kTouchFlagUp);
  EXPECT_FALSE(Read(&m));
  EXPECT_NE(out_.str().find("3 messages"), std::string::npos) << out_.str();
}

TEST_F(TouchToolTest, FailuresNameTheFileAndLine) {
  // The first line is valid, so a tool that sent lines while parsing would leave a message behind
  // for the Read below.
  const std::string script = Write("bad.script", "frame x=1\nframe x=1,q=2\n");
  EXPECT_EQ(Run({"--script", script}), kExitFailed);
  EXPECT_NE(err_.str().find(script + ":2: "), std::string::npos) << err_.str();
  std::vector<unsigned char> m;
  EXPECT_FALSE(Read(&m));  // nothing of a bad script is sent

  const std::string missing = dirs_.root() + "/missing.events";
  EXPECT_EQ(Run({"--evemu", missing, "--fast"}), kExitFailed);
  EXPECT_NE(err_.str().find(missing), std::string::npos) << err_.str();
  EXPECT_EQ(err_.str().find('\n'), err_.str().size() - 1) << "one line: " << err_.str();
}

TEST_F(TouchToolTest, UsageAndHelp) {
  EXPECT_EQ(Run({"--help"}), kExitOk);
  EXPECT_NE(out_.str().find("usage: orvalis-touch"), std::string::npos);
  EXPECT_EQ(Run({"--bogus"}), kExitUsage);
  EXPECT_NE(err_.str().find("\"--bogus\""), std::string::npos);
  // A point that does not parse is a usage error, unlike a bad script file, which gives
  // kExitFailed. Points are numbered from 1.
  EXPECT_EQ(Run({"send", "x=1,nope=2"}), kExitUsage);
  EXPECT_NE(err_.str().find("point 1"), std::string::npos) << err_.str();
}

TEST_F(TouchToolTest, RecordingReplaysIntoTheQueue) {
  // Atmel fast taps: nine taps, each a frame down and a frame up.
  const std::string path =
      testing_support::RecordingPath("Atmel_maXTouch_Touchscreen.1-finger-fast-taps.events");
  ASSERT_TRUE(testing_support::InputExists(path));
  int code = -1;
  std::atomic<bool> done{false};
  // The tool writes while this thread reads, so the test does not depend on the queue holding the
  // whole recording at once.
  std::thread tool([&] {
    code = Run({"--evemu", path, "--fast"});
    done = true;
  });
  int messages = 0, downs = 0, ups = 0;
  std::vector<unsigned char> m;
  // done has to be tested before the count. Once it is true nothing more is written, so an empty
  // queue is final; the other way round, a message could slip in between the two tests and be
  // missed.
  while (!done || plat::MsgQueueCount(queue_) != 0) {
    if (!Read(&m, 100)) continue;
    ++messages;
    for (const TouchPoint& p : Points(m)) {
      downs += (p.dwFlags & kTouchFlagDown) ? 1 : 0;
      ups += (p.dwFlags & kTouchFlagUp) ? 1 : 0;
    }
  }
  tool.join();
  EXPECT_EQ(code, 0) << err_.str();
  EXPECT_EQ(downs, 9);
  EXPECT_EQ(ups, 9);
  EXPECT_EQ(messages, 18);
}

TEST_F(TouchToolTest, MessagesNoOneReadAreAFailure) {
  plat::CloseHandle(queue_);  // no reader holds "TouchInput" now
  queue_ = plat::kNoHandle;
  const std::string script = Write("three.script", "frame id=1,flags=DN\nbytes 4\nframe id=1\n");
  // Unread messages are counted up and turn the exit code into a failure. The text expected below
  // starts with a newline, so at least one warning line has to come before the error.
  EXPECT_EQ(Run({"--script", script, "--fast"}), kExitFailed);
  // The driver checks' warnings come first (the contact never lifts, it has no size).
  EXPECT_THAT(err_.str(), ::testing::EndsWith("\norvalis-touch: error: 3 of 3 messages were "
                                              "not read: is OrvalisView running?\n"));
}

TEST_F(TouchToolTest, AStoppedReplayLiftsItsContactsAndSaysInterrupted) {
  const std::string path =
      testing_support::RecordingPath("Atmel_maXTouch_Touchscreen.1-finger-drag-up-down.events");
  ASSERT_TRUE(testing_support::InputExists(path));
  int code = -1;
  std::atomic<bool> done{false};
  std::thread tool([&] {
    code = Run({"--evemu", path});  // at the recording's own pace
    done = true;
  });
  std::vector<unsigned char> m;
  int downs = 0, ups = 0;
  std::uint32_t lastFlags = 0;
  // Stopped once the finger is down; then everything up to the tool's end is read.
  while (downs == 0 && Read(&m, 10000))
    for (const TouchPoint& p : Points(m)) downs += (p.dwFlags & kTouchFlagDown) ? 1 : 0;
  // Set only after a down has been read; stopped earlier, the replay might have had no contact to
  // lift. If a wait of 10 s brings no message the loop above gives up, and the check of downs
  // reports it.
  stop_ = true;
  while (!done || plat::MsgQueueCount(queue_) != 0) {
    if (!Read(&m, 100)) continue;
    for (const TouchPoint& p : Points(m)) {
      ups += (p.dwFlags & kTouchFlagUp) ? 1 : 0;
      lastFlags = p.dwFlags;
    }
  }
  tool.join();
  EXPECT_EQ(code, kExitInterrupted) << err_.str();
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(lastFlags & kTouchFlagUp, kTouchFlagUp);
}

// A stand-in OrvalisView: a window in companion mode behind the message port.
plat::LResult CompanionWindowProc(plat::Hwnd w, std::uint32_t msg, plat::WParam wp,
                                  plat::LParam lp) {
  if (msg == 0x8000) {
    // CreateEvent opens an existing event of that name or makes a new one, and only the error code
    // tells which, so it must be read before another call can change it. The event is set only if
    // somebody already holds it.
    const plat::Handle event = plat::CreateEvent(u"OrvalisAutoData", false, false);
    if (plat::GetLastError() == plat::kErrorAlreadyExists) plat::SetEvent(event);
    // Closing drops just this handle: the tool's own keeps the event alive, while an event newly
    // made here is gone again.
    plat::CloseHandle(event);
  }
  return plat::DefWindowProc(w, msg, wp, lp);
}

TEST_F(TouchToolTest, CompanionWaitsForTheWindowToSetTheEvent) {
  ASSERT_TRUE(plat::WindowSystemInit(800, 480));
  plat::WindowClass wc{};
  wc.windowProc = CompanionWindowProc;
  wc.className = u"TouchCompanionTest";
  ASSERT_TRUE(plat::RegisterClass(&wc));
  const plat::Hwnd window = plat::CreateWindow(0, u"TouchCompanionTest", u"t", plat::kWsVisible, 0,
                                               0, 800, 480, 0, 0, 0, nullptr);
  ASSERT_NE(window, plat::kNoHandle);
  std::string error;
  ASSERT_TRUE(plat::StartMessagePort(u"TouchCompanionTest", window, &error)) << error;

  int code = -1;
  // Run waits for the window's answer, and that answer comes from the message loop on this thread.
  // Called here directly, it would wait for a window that nobody serves.
  std::thread tool([&] {
    code = Run({"--companion", "--wait-window", "20", "--class", "TouchCompanionTest", "send",
                "x=1,id=3"});
    plat::PostMessage(window, plat::kWmApp + 1, 0, 0);  // ends the loop below
  });
  plat::Msg msg;
  while (plat::GetMessage(&msg, 0, 0, 0) > 0) {
    if (msg.message == plat::kWmApp + 1) break;
    plat::DispatchMessage(&msg);
  }
  tool.join();
  EXPECT_EQ(code, 0) << err_.str();
  EXPECT_NE(out_.str().find("companion mode is on"), std::string::npos) << out_.str();
  std::vector<unsigned char> m;
  ASSERT_TRUE(Read(&m));
  EXPECT_EQ(Points(m).at(0).dwID, 3u);
  // The tool let the event go when it ended.
  const plat::Handle event = plat::CreateEvent(u"OrvalisAutoData", false, false);
  // A named event lives as long as some handle to it is open, so kErrorAlreadyExists here would
  // mean that the tool still held its handle.
  EXPECT_NE(plat::GetLastError(), plat::kErrorAlreadyExists);
  plat::CloseHandle(event);

  plat::StopMessagePort();
  plat::DestroyWindow(window);
  plat::WindowSystemShutdown();
}

TEST_F(TouchToolTest, CompanionWithoutWindowFailsAndLetsTheEventGo) {
  // With a wait of 0 the missing window is reported without delay. The event must be released on
  // this path too, and the point must not be sent.
  EXPECT_EQ(Run({"--companion", "--wait-window", "0", "--class", "NoSuchClass", "send", "x=1"}),
            kExitFailed);
  EXPECT_NE(err_.str().find("NoSuchClass"), std::string::npos) << err_.str();
  const plat::Handle event = plat::CreateEvent(u"OrvalisAutoData", false, false);
  EXPECT_NE(plat::GetLastError(), plat::kErrorAlreadyExists);
  plat::CloseHandle(event);
  std::vector<unsigned char> m;
  EXPECT_FALSE(Read(&m));
}

// The messages an in-process replay of a recording gives.
std::vector<std::string> ReplayedMessages(const std::string& path, const std::string& desc = "") {
  testing_support::RecordingSink sink;
  ReplayOptions options;
  std::string error;
  EXPECT_TRUE(ReplayEvemuFile(path, desc, options, &sink, &error)) << error;
  return sink.messages;
}

std::vector<InputEvent> EventsOf(const std::string& path, const std::string& desc = "") {
  Recording r;
  std::string error;
  std::vector<InputEvent> events;
  EXPECT_TRUE(OpenRecording(path, desc, -1, &r, &error)) << error;
  // When opening failed there is no reader to ask; the list stays empty, and the callers check for
  // that or for its length.
  if (!r.events) return events;
  InputEvent e;
  while (r.events->Next(&e, &error) == ReadStatus::kEvent) events.push_back(e);
  return events;
}

// A recording run alone writes its file, closes it and sends nothing; what it wrote
// replays into the same messages, in either format, and libevemu (evemu-play's parser)
// reads the evemu file back event for event.
TEST_F(TouchToolTest, RecordingAloneWritesWhatItReadsAndSendsNothing) {
  const std::string source =
      testing_support::RecordingPath("EP0430M09.2-finger-scroll-down.events");
  const std::string desc = testing_support::RecordingPath("EP0430M09.desc");
  ASSERT_TRUE(testing_support::InputExists(source));
  ASSERT_TRUE(testing_support::InputExists(desc));
  const std::vector<InputEvent> original = EventsOf(source, desc);
  ASSERT_FALSE(original.empty());
  const std::vector<std::string> messages = ReplayedMessages(source, desc);
  for (const char* format : {"evemu", "yaml"}) {
    SCOPED_TRACE(format);
    const std::string out = dirs_.root() + "/out." + format;
    ASSERT_EQ(Run({"--replay", source, "--desc", desc, "--fast", "--record", out, "--record-format",
                   format}),
              kExitOk)
        << err_.str();
    EXPECT_EQ(err_.str(), "");
    EXPECT_EQ(out_.str(), "orvalis-touch: " + std::to_string(original.size()) +
                              " events recorded to " + out + "\n");
    std::vector<unsigned char> m;
    EXPECT_FALSE(Read(&m)) << "a recording run sent a message";
    // No desc is passed: the file written has to carry the device description itself, although the
    // source is read with a separate one.
    const std::vector<InputEvent> written = EventsOf(out);
    ASSERT_EQ(written.size(), original.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
      const InputEvent &a = written[i], &b = original[i];
      ASSERT_TRUE(a.sec == b.sec && a.usec == b.usec && a.type == b.type && a.code == b.code &&
                  a.value == b.value)
          << "event " << i;
    }
    EXPECT_EQ(ReplayedMessages(out), messages);
  }

  std::FILE* file = std::fopen((dirs_.root() + "/out.evemu").c_str(), "r");
  ASSERT_NE(file, nullptr);
  evemu_device* dev = evemu_new(nullptr);
  // Reads the description and leaves the file at the first event, where evemu_read_event goes on
  // from the same FILE.
  ASSERT_GT(evemu_read(dev, file), 0);
  EXPECT_EQ(std::string(evemu_get_name(dev)), "EP0430M09");
  EXPECT_TRUE(evemu_has_event(dev, EV_ABS, ABS_MT_SLOT));
  std::size_t n = 0, same = 0;
  input_event ev;
  while (evemu_read_event(file, &ev) > 0) {
    // n goes on counting past the end of original, so surplus events fail the comparison of
    // lengths instead of being looked up out of range.
    if (n < original.size()) {
      const InputEvent& o = original[n];
      same += ev.input_event_sec == o.sec && ev.input_event_usec == o.usec && ev.type == o.type &&
              ev.code == o.code && ev.value == o.value;
    }
    ++n;
  }
  EXPECT_EQ(n, original.size());
  EXPECT_EQ(same, original.size());
  evemu_delete(dev);
  std::fclose(file);
}

// A script is recorded as the touch screen that would have sent its frames: replayed at
// the same screen size, the contacts go down, move and lift where the script put them.
TEST_F(TouchToolTest, ScriptIsRecordedAsATouchScreen) {
  const std::string script = Write("drag.script",
                                   "frame x=400,y=800,id=5,flags=DN\n"
                                   "+10 frame x=480,y=800,id=5,flags=MV x=40,y=40,id=9,flags=DN\n"
                                   "+10 bytes 4\n"
                                   "+10 frame x=480,y=800,id=5,flags=UP x=40,y=44,id=9,flags=MV\n"
                                   "+10 frame x=40,y=44,id=9,flags=UP\n");
  const std::string out = dirs_.root() + "/script.yml";
  ASSERT_EQ(Run({"--script", script, "--fast", "--record", out, "--record-format", "yaml"}),
            kExitOk)
      << err_.str();
  const std::vector<std::string> replayed = ReplayedMessages(out);
  auto has = [](const std::string& m, const char* point) {
    return m.find(point) != std::string::npos;
  };
  // Five script steps but four messages: the raw bytes have no counterpart among touch events, so
  // that step leaves no frame.
  ASSERT_EQ(replayed.size(), 4u);
  EXPECT_TRUE(has(replayed[0], "x=400,y=800,id=5,flags=0x2,"));
  EXPECT_TRUE(has(replayed[1], "x=480,y=800,id=5,flags=0x1,")) << replayed[1];
  EXPECT_TRUE(has(replayed[1], "x=40,y=40,id=9,flags=0x2,")) << replayed[1];
  EXPECT_TRUE(has(replayed[2], "id=5,flags=0x4,")) << replayed[2];
  EXPECT_TRUE(has(replayed[2], "x=40,y=44,id=9,flags=0x1,")) << replayed[2];
  EXPECT_TRUE(has(replayed[3], "id=9,flags=0x4,")) << replayed[3];
  // The delay of the raw bytes step still counts: 4 * 10 ms put the last frame at 40.
  EXPECT_NE(replayed[3].find("time=40,"), std::string::npos) << replayed[3];
}

// --verbose: the first line on stderr says what the recording was found to be, and
// which devices of it were passed over.
TEST_F(TouchToolTest, VerboseSaysTheFormatAndTheDevicesPassedOver) {
  const std::string yaml = testing_support::RecordingPath("EP0430M09.2-finger-scroll-down.yml");
  const std::string evemu = testing_support::RecordingPath("dell_canvas_touch.evemu");
  ASSERT_TRUE(testing_support::InputExists(yaml));
  ASSERT_TRUE(testing_support::InputExists(evemu));
  // A second device before the touch screen: it is passed over, and named.
  std::string text = testing_support::ReadFile(yaml);
  // 9 is the length of "devices:\n", so the insertion lands right after the heading. The search
  // cannot hit "ndevices: 1", where no newline follows the colon.
  const std::size_t devices = text.find("devices:\n") + 9;
  text.insert(devices,
              "- evdev:\n    name: \"Pad\"\n    id: [3, 1, 2, 1]\n    codes: {1: [272]}\n"
              "  events: []\n");
  text.replace(text.find("ndevices: 1"), 11, "ndevices: 2");
  const std::string pair = Write("pair.yml", text);
  // Recording to /dev/null gives a run that sends no messages. Devices are numbered from 0 in file
  // order: the inserted Pad is 0, and is passed over unless --device-index 0 picks it.
  struct Case {
    std::vector<std::string> args;
    std::string first;
  } cases[] = {
      {{"--verbose", "--replay", yaml, "--fast", "--record", "/dev/null"},
       "orvalis-touch: " + yaml + ": libinput record YAML, version 1, device \"EP0430M09\"\n"},
      {{"--verbose", "--evemu", evemu, "--fast", "--record", "/dev/null"},
       "orvalis-touch: " + evemu + ": evemu recording with its device description, device " +
           "\"Advanced Silicon S.A. CoolTouch® System\"\n"},
      {{"--verbose", "--replay", pair, "--fast", "--record", "/dev/null"},
       "orvalis-touch: " + pair +
           ": libinput record YAML, version 1, device \"EP0430M09\"; passed over: 0 \"Pad\"\n"},
      {{"--verbose", "--replay", pair, "--device-index", "0", "--fast", "--record", "/dev/null"},
       "orvalis-touch: " + pair +
           ": libinput record YAML, version 1, device \"Pad\"; passed over: 1 \"EP0430M09\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[2]);
    Run(c.args);
    // The first line is cut out with its newline. Without any newline, npos + 1 wraps to 0 and the
    // empty result fails against the expected text.
    EXPECT_EQ(err_.str().substr(0, err_.str().find('\n') + 1), c.first) << err_.str();
  }
}

}  // namespace
}  // namespace touchtool
