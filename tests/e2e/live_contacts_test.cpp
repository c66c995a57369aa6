// orvalisview --live-contacts end to end: a two-finger recording drawn as two trails that
// follow the dump, a clear, and a 1 kHz source painted at most once per refresh with no
// packet lost.
#include <cairo.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"
#include "platform/kernel/kernel.h"
#include "render/live_palette.h"

namespace {

using e2e::Count;
using e2e::Ctl;
using e2e::Viewer;
using testing_support::TestDirs;

constexpr int kHeaderBottom = 20;  // client rows of the header strip

// One contact line of the dump, with the position already brought from the dump's quarter pixels
// down to whole pixels, so it can be compared directly with snapshot coordinates.
struct Dumped {
  int x, y;  // screen pixels
  std::uint32_t id;
};

// Keeps the contacts in log order. A dumped x of 2400 becomes pixel 600, and an id printed as
// 00000007 becomes 7. Lines that do not fit the pattern are skipped without an error, which is why
// callers compare the number of results with the contacts they expect.
std::vector<Dumped> DumpedContacts(const std::string& log) {
  std::vector<Dumped> out;
  const std::regex tp(
      R"(TP\[\d+ of \d+\]: \((-?\d+),(-?\d+)\) hSource:[0-9A-F]{8} dwID:([0-9A-F]{8}))");
  for (std::sregex_iterator it(log.begin(), log.end(), tp), end; it != end; ++it)
    out.push_back(Dumped{std::stoi((*it)[1]) / 4, std::stoi((*it)[2]) / 4,
                         static_cast<std::uint32_t>(std::stoul((*it)[3], nullptr, 16))});
  return out;
}

// A PNG's pixels as 0x00BBGGRR.
class Picture {
 public:
  // A file that cannot be read still gives a surface object, one in an error state, so Ok() has to
  // be checked before any pixel is read.
  explicit Picture(const std::string& path)
      : surface_(cairo_image_surface_create_from_png(path.c_str())) {}
  ~Picture() { cairo_surface_destroy(surface_); }
  bool Ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
  int Width() const { return cairo_image_surface_get_width(surface_); }
  int Height() const { return cairo_image_surface_get_height(surface_); }
  // No bounds check: the caller keeps x and y inside the picture. Rows are found through the
  // stride, which may be larger than four bytes times the width. Cairo holds red in the high
  // colour byte, so red and blue are swapped and alpha is dropped: 0xFF112233 comes back as
  // 0x00332211.
  std::uint32_t At(int x, int y) const {
    const unsigned char* row =
        cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(row)[x];
    return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
  }
  // Searches a square, so a reach of 2 covers 5 by 5 pixels, and wants the exact colour. Positions
  // outside the picture are skipped, so points at the edge may be asked for.
  bool Near(int x, int y, std::uint32_t color, int reach) const {
    for (int dy = -reach; dy <= reach; ++dy)
      for (int dx = -reach; dx <= reach; ++dx) {
        const int px = x + dx, py = y + dy;
        if (px >= 0 && py >= 0 && px < Width() && py < Height() && At(px, py) == color) return true;
      }
    return false;
  }

 private:
  cairo_surface_t* surface_;
};

class LiveContactsE2E : public ::testing::Test {
 protected:
  void Start(const std::vector<std::pair<std::string, std::string>>& values,
             std::vector<std::string> extra = {}) {
    // The event has to exist before the viewer starts, because creating it later does not change
    // the mode the program runs in. The registry values are likewise written before the start.
    companion_ = plat::CreateEvent(u"OrvalisAutoData", false, false);
    ASSERT_NE(companion_, plat::kNoHandle);
    e2e::SetRegistryValues(dirs_, values);
    // Put in front rather than inserted elsewhere, so that an option in `extra` stays next to its
    // value.
    extra.insert(extra.begin(), "--live-contacts");
    viewer_ = std::make_unique<Viewer>(dirs_, extra);
    ASSERT_TRUE(viewer_->Started()) << viewer_->process().Stderr();
  }
  void TearDown() override {
    // The viewer may be missing if Start failed early. It goes before the event, so the event
    // outlives the program that uses it.
    if (viewer_) viewer_.reset();
    if (companion_) plat::CloseHandle(companion_);
  }
  // Waits until the dump holds `lines` TP lines (the replay was written before this).
  std::string DumpWith(std::size_t lines) {
    std::string log;
    // On timeout the log is returned as it stands and no failure is raised; the caller's own count
    // reports what is missing. The log is read at least once, and lines beyond the number asked
    // for are returned too.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
      log = viewer_->DebugLog();
      if (Count(log, "TP[") >= lines) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return log;
  }

  // Declared before the viewer so that it is destroyed after it: the viewer runs on these
  // directories.
  TestDirs dirs_;
  plat::Handle companion_ = plat::kNoHandle;
  std::unique_ptr<Viewer> viewer_;
};

TEST_F(LiveContactsE2E, TwoFingerRecordingDrawsTwoTrailsThatFollowIt) {
  Start({{"DisplayMode", "dword:00000001"},
         {"ShowData", "dword:00000000"},
         {"RawOffsetX", "dword:00000000"},
         {"RawOffsetY", "dword:00000000"}});
  const std::string events =
      testing_support::RecordingPath("EP0430M09.2-finger-scroll-down.events");
  const std::string desc = testing_support::RecordingPath("EP0430M09.desc");
  ASSERT_TRUE(testing_support::InputExists(events));
  ASSERT_TRUE(testing_support::InputExists(desc));
  std::size_t contacts = 0;
  std::string error;
  // The expected count comes from the recording itself, independently of what the viewer dumps, so
  // the equality below catches lost contacts as well as doubled ones.
  ASSERT_TRUE(e2e::ReplayedContacts(events, desc, &contacts, &error)) << error;
  e2e::ToolResult replay = e2e::Run("orvalis-touch", {"--evemu", events, "--desc", desc});
  ASSERT_EQ(replay.exitCode, 0) << replay.err;

  const std::string log = DumpWith(contacts);
  const std::vector<Dumped> dumped = DumpedContacts(log);
  ASSERT_EQ(dumped.size(), contacts);

  const std::string shot = viewer_->dir() + "/live.png";
  ASSERT_EQ(Ctl({"snapshot", shot}).exitCode, 0);
  Picture picture(shot);
  ASSERT_TRUE(picture.Ok());
  // The client area starts below the caption: the header strip ends there + 20.
  int clientTop = 0;
  // Walks down the middle column to the first pixel in the header's grey. If there is none, the
  // loop ends at the picture's height and the limit of 60 below fails the test.
  while (clientTop < picture.Height() && picture.At(picture.Width() / 2, clientTop) != 0xE8E8E8)
    ++clientTop;
  ASSERT_LT(clientTop, 60);

  std::map<std::uint32_t, std::vector<Dumped>> byId;
  for (const Dumped& d : dumped) byId[d.id].push_back(d);
  ASSERT_EQ(byId.size(), 2u);
  const std::uint32_t first = byId.begin()->first;
  const std::uint32_t second = byId.rbegin()->first;
  // Trails are told apart by colour alone, so two ids sharing one would make the checks below
  // meaningless.
  ASSERT_NE(LiveContactColor(first), LiveContactColor(second));

  for (const auto& [id, points] : byId) {
    const std::uint32_t color = LiveContactColor(id);
    // Every dumped position (below the header) is on its contact's trail...
    int shown = 0, checked = 0;
    for (const Dumped& d : points) {
      // The extra 2 rows match the reach given to Near, so its search square never touches the
      // header strip. With clientTop at 24, points above row 46 are left out.
      if (d.y < clientTop + kHeaderBottom + 2) continue;
      ++checked;
      shown += picture.Near(d.x, d.y, color, 2);
    }
    // Without this, a contact with no checked points would pass the next line as 0 of 0.
    ASSERT_GT(checked, 10) << id;
    // Integer arithmetic rounds the limit down: of 11 points 10 must be found, of 100 points 95.
    EXPECT_GE(shown, checked * 95 / 100) << "id " << id << ": " << shown << " of " << checked;
    // ... and the trail's pixels lie along the dumped positions, not elsewhere.
    int pixels = 0, astray = 0;
    for (int y = clientTop + kHeaderBottom; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x) {
        if (picture.At(x, y) != color) continue;
        ++pixels;
        bool near = false;
        // Within 8 pixels, compared as squares: an offset of 5 and 6 gives 61 and is near, 6 and 6
        // gives 72 and is astray.
        for (const Dumped& d : points)
          near = near || ((d.x - x) * (d.x - x) + (d.y - y) * (d.y - y) <= 64);
        astray += !near;
      }
    EXPECT_GT(pixels, 50) << id;
    // One percent, rounded down: a trail of 250 pixels may have 2 astray, one of fewer than 100
    // pixels none.
    EXPECT_LE(astray, pixels / 100) << "id " << id << ": " << astray << " of " << pixels;
  }

  // A clear wipes both trails.
  ASSERT_EQ(Ctl({"post", "0x8010"}).exitCode, 0);
  const std::string cleared = viewer_->dir() + "/cleared.png";
  ASSERT_EQ(Ctl({"snapshot", cleared}).exitCode, 0);
  Picture after(cleared);
  ASSERT_TRUE(after.Ok());
  int left = 0;
  // The whole picture is searched, caption and header included, so neither colour may remain
  // anywhere.
  for (int y = 0; y < after.Height(); ++y)
    for (int x = 0; x < after.Width(); ++x)
      left +=
          after.At(x, y) == LiveContactColor(first) || after.At(x, y) == LiveContactColor(second);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(viewer_->Close(), 0);
}

TEST_F(LiveContactsE2E, AThousandMessagesASecondPaintOncePerRefreshAndLoseNothing) {
  const std::string latency = dirs_.root() + "/latency.log";
  Start({}, {"--latency-log", latency});
  constexpr int kMessages = 5000;  // 1 ms apart: 5 s at 1 kHz
  std::ostringstream script;
  script << "frame x=400,y=800,id=1,flags=DN\n";
  // The moves run from 1 to 4998, which with the DN and UP frames makes exactly kMessages. x
  // climbs by one pixel (4 quarter pixels) per message and falls back to 400 at every 800th.
  for (int i = 1; i < kMessages - 1; ++i)
    script << "+1 frame x=" << 400 + (i % 800) * 4 << ",y=800,id=1,flags=MV\n";
  script << "+1 frame x=400,y=800,id=1,flags=UP\n";
  const std::string path = dirs_.root() + "/kilohertz.script";
  testing_support::WriteFile(path, script.str());
  e2e::ToolResult source = e2e::Run("orvalis-touch", {"--script", path}, 30000);
  ASSERT_EQ(source.exitCode, 0) << source.err;

  // Every frame carries a single contact, so the count of these lines is the count of messages.
  EXPECT_EQ(Count(DumpWith(kMessages), "TP[1 of 1]"), static_cast<std::size_t>(kMessages));
  // Closed before the latency log and stdout are read, so that both are complete.
  EXPECT_EQ(viewer_->Close(), 0);
  EXPECT_EQ(Count(viewer_->DebugLog(), "packets dropped"), 0u);

  std::istringstream lines(testing_support::ReadFile(latency));
  std::string line;
  const std::regex format(
      R"(paint (\d+) refresh (\d+) packets (\d+) oldest_us (\d+) newest_us (\d+))");
  // Starts at -1 so that a first paint in refresh 0 still counts as later.
  long long lastRefresh = -1, paints = 0, packets = 0;
  while (std::getline(lines, line)) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, format)) << line;
    const long long refresh = std::stoll(m[2]);
    EXPECT_GT(refresh, lastRefresh) << "two paints in refresh " << refresh;
    lastRefresh = refresh;
    // These are waiting times, so the oldest packet's is the larger; they are equal when a paint
    // took one packet.
    EXPECT_GE(std::stoll(m[4]), std::stoll(m[5])) << line;
    ++paints;
    packets += std::stoll(m[3]);
  }
  // A lost packet would leave the sum short, and one counted in two paints would push it over.
  EXPECT_EQ(packets, kMessages);
  // Far fewer paints than packets: about one per refresh over the 5 s.
  EXPECT_GT(paints, 100);
  // The upper limit is 1250 paints; a 60 Hz refresh, for example, would give about 300 in 5 s.
  EXPECT_LT(paints, kMessages / 4);
  const std::string out = viewer_->process().Stdout();
  // The 5000 in this text is kMessages and has to change with it.
  EXPECT_NE(out.find("input-to-paint latency of 5000 packets"), std::string::npos) << out;
  EXPECT_NE(out.find("p99"), std::string::npos) << out;
}

}  // namespace

namespace {

// orvalis-touch scales to the running view's screen: a drag from edge to edge on a
// 1280x800 view reaches past the 480 rows of the default size.
TEST_F(LiveContactsE2E, AReplayIntoALargerViewSpansItsWholeScreen) {
  Start({{"DisplayMode", "dword:00000001"},
         {"ShowData", "dword:00000000"},
         {"RawOffsetX", "dword:00000000"},
         {"RawOffsetY", "dword:00000000"}},
        {"--screen", "1280x800"});
  const std::string events =
      testing_support::RecordingPath("Atmel_maXTouch_Touchscreen.1-finger-drag-up-down.events");
  const std::string desc = testing_support::RecordingPath("Atmel_maXTouch_Touchscreen.desc");
  ASSERT_TRUE(testing_support::InputExists(events));
  std::size_t contacts = 0;
  std::string error;
  ASSERT_TRUE(e2e::ReplayedContacts(events, desc, &contacts, &error)) << error;
  e2e::ToolResult replay = e2e::Run("orvalis-touch", {"--evemu", events, "--desc", desc, "--fast"});
  ASSERT_EQ(replay.exitCode, 0) << replay.err;
  EXPECT_THAT(replay.err, ::testing::Not(::testing::HasSubstr("screen size")));
  const std::vector<Dumped> dumped = DumpedContacts(DumpWith(contacts));
  ASSERT_EQ(dumped.size(), contacts);
  int maxY = 0, maxX = 0;
  for (const Dumped& d : dumped) {
    maxY = std::max(maxY, d.y);
    maxX = std::max(maxX, d.x);
  }
  // Scaling to 480 rows could not give a row above 480, so one larger value proves the view's own
  // height was used.
  EXPECT_GT(maxY, 480) << "scaled to the default 800x480 instead of the view's screen";
  EXPECT_LT(maxY, 800);
  EXPECT_LT(maxX, 1280);
}

}  // namespace

namespace {

// --calibration draws each contact where the matrix puts it: upside down here.
TEST_F(LiveContactsE2E, ACalibrationMatrixMovesTheLiveContactsWhereItPutsThem) {
  const std::string matrix = dirs_.root() + "/../calibration.txt";
  // The matrix works on positions scaled to 0..1: x stays and y becomes 1 - y. Row 100 of 480 is
  // 0.208, which turns into 0.792, or row 380.
  testing_support::WriteFile(matrix, "LIBINPUT_CALIBRATION_MATRIX=\"1 0 0 0 -1 1\"\n");
  Start({{"DisplayMode", "dword:00000001"},
         {"ShowData", "dword:00000000"},
         {"RawOffsetX", "dword:00000000"},
         {"RawOffsetY", "dword:00000000"}},
        {"--calibration", matrix});
  // A stroke along row 100 of 480, from x 200 to 600 (quarter pixels in the script).
  std::ostringstream script;
  script << "frame x=800,y=400,id=7,flags=DN,mask=4,cx=40,cy=40\n";
  // 40 moves, from 210 to 600 in steps of 10; with the DN and UP frames that makes the 42 contacts
  // waited for below.
  for (int x = 210; x <= 600; x += 10)
    script << "+2 frame x=" << x * 4 << ",y=400,id=7,flags=MV,mask=4,cx=40,cy=40\n";
  script << "+2 frame x=2400,y=400,id=7,flags=UP,mask=4,cx=40,cy=40\n";
  const std::string path = dirs_.root() + "/../stroke.script";
  testing_support::WriteFile(path, script.str());
  const e2e::ToolResult source = e2e::Run("orvalis-touch", {"--script", path});
  ASSERT_EQ(source.exitCode, 0) << source.err;
  // Called only for the wait: the snapshot must not be taken before the whole stroke has been
  // dumped.
  DumpWith(42);
  const std::string shot = viewer_->dir() + "/calibrated.png";
  ASSERT_EQ(Ctl({"snapshot", shot}).exitCode, 0);
  Picture picture(shot);
  ASSERT_TRUE(picture.Ok());
  const std::uint32_t color = LiveContactColor(7);
  int onFlipped = 0, onRaw = 0;
  // 19 samples, kept 20 pixels inside both ends of the stroke.
  for (int x = 220; x <= 580; x += 20) {
    onFlipped += picture.Near(x, 380, color, 2);
    onRaw += picture.Near(x, 100, color, 2);
  }
  EXPECT_EQ(onFlipped, 19) << "the trail along row 480 - 100";
  EXPECT_EQ(onRaw, 0) << "nothing where the driver put it";
  EXPECT_EQ(viewer_->Close(), 0);
}

}  // namespace

namespace {

TEST(CalibrationOption, ABadMatrixOrFileIsOneErrorNamingIt) {
  TestDirs dirs;
  const std::string missing = dirs.root() + "/missing.txt";
  struct Case {
    std::string value;
    int exitCode;
    std::string says;
  };
  // A malformed matrix exits with 2, a file that cannot be opened with 1. The position in the
  // message counts from one: "x" is number 3.
  const Case cases[] = {
      {"1 0 x 0 1 0", 2, "--calibration: bad matrix \"1 0 x 0 1 0\": number 3 \"x\""},
      {"1 0 0 0 1", 2, "--calibration: bad matrix \"1 0 0 0 1\": six numbers expected"},
      {missing, 1, "--calibration: " + missing + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const e2e::ToolResult run = e2e::Run(
        "orvalisview", {"--display", "headless", "--root", dirs.root(), "--calibration", c.value});
    EXPECT_EQ(run.exitCode, c.exitCode);
    // Only the beginning is compared, so the message may go on after the quoted part.
    EXPECT_THAT(run.err, ::testing::StartsWith("orvalisview: error: " + c.says)) << run.err;
  }
}

}  // namespace
