#include "e2e/pointer_session_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>

#include "platform/window/frame_metrics.h"
#include "platform/window/window.h"

namespace e2e {
namespace {

using testing_support::ReadFile;

constexpr int kReadoutId = 102;
// The main window's styles: caption, system menu (the close box), maximise box; static
// edge and raised window edge. It covers the screen from (0, 0).
constexpr std::uint32_t kMainStyle =
    plat::kWsVisible | plat::kWsCaption | plat::kWsSysMenu | plat::kWsMaximizeBox;
constexpr std::uint32_t kMainExStyle = plat::kWsExStaticEdge | plat::kWsExWindowEdge;

// The drag and the tap stay clear of the gesture panel (left) and the DataReadout (lower).
constexpr int kDragY = 300, kDragStartX = 300, kDragStep = 40, kDragSteps = 6;
constexpr int kPanSlack = 10;  // the engine takes the slop off the first step
constexpr int kTapX = 600, kTapY = 200;
constexpr int kPinchStart = 20, kPinchStep = 20, kPinchSteps = 7;  // from the centre

struct Statistics {
  int count = 0, pan = 0, scroll = 0, manipulation = 0, hold = 0, select = 0, doubleSelect = 0;
  std::string line;
  int Kinds() const { return pan + scroll + manipulation + hold + select + doubleSelect; }
};

const std::regex kStatisticsLine(
    "Statistics: -?[0-9]+ G/sec Count: ([0-9]+) in -?[0-9]+ms  Pan: ([0-9]+)   Scroll: ([0-9]+)   "
    "Direct Manipulation: ([0-9]+)   Hold: ([0-9]+)   Select: ([0-9]+)   Double Select: ([0-9]+)");

std::optional<Statistics> ParseStatistics(const std::string& text) {
  std::smatch m;
  if (!std::regex_search(text, m, kStatisticsLine) || m.position(0) != 0) return std::nullopt;
  Statistics s;
  s.count = std::stoi(m[1]);
  s.pan = std::stoi(m[2]);
  s.scroll = std::stoi(m[3]);
  s.manipulation = std::stoi(m[4]);
  s.hold = std::stoi(m[5]);
  s.select = std::stoi(m[6]);
  s.doubleSelect = std::stoi(m[7]);
  s.line = m[0];
  return s;
}

struct Pan {
  int x = 0, y = 0;
  std::uint32_t span = 0;  // the upper word of the arguments
};

std::optional<Pan> ParsePan(const std::string& text) {
  static const std::regex line(
      "^Gesture: PAN +X,Y: +(-?[0-9]+), *(-?[0-9]+) .*Args: ([0-9A-F]{8})[0-9A-F]{8}");
  std::smatch m;
  if (!std::regex_search(text, m, line)) return std::nullopt;
  return Pan{std::stoi(m[1]), std::stoi(m[2]),
             static_cast<std::uint32_t>(std::stoul(m[3], nullptr, 16))};
}

// Polls the DataReadout until `accept` takes its text; `last` keeps the last text read.
bool WaitForReadout(const std::function<bool(const std::string&)>& accept, std::string* last) {
  return WaitUntil([&] {
    const ToolResult r = Ctl({"text", std::to_string(kReadoutId)});
    *last = r.exitCode == 0 ? r.out : "(orvalis-ctl text failed: " + r.err + ")";
    return r.exitCode == 0 && accept(r.out);
  });
}

long CountColour(const Picture& picture, std::uint32_t rgb) {
  long n = 0;
  for (std::uint32_t p : picture.pixels) n += p == rgb;
  return n;
}

std::string OutputPath(const std::string& file) {
  const std::string dir = std::string(ORVALIS_BIN_DIR) + "/test-output/e2e";
  std::filesystem::create_directories(dir);
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return dir + "/" + test->test_suite_name() + "." + test->name() + "-" + file;
}

}  // namespace

PointerSession::PointerSession() : dir_(dirs_.root() + "/..") {}

PointerSession::~PointerSession() {
  viewer_.reset();  // before the server it is a client of
  server_.reset();
}

void PointerSession::StartXServer(int width, int height) {
  screenWidth_ = width;
  screenHeight_ = height;
  server_ = std::make_unique<XServer>(width, height, dir_);
  ASSERT_TRUE(server_->Started()) << server_->error();
  for (const char* tool : {"xdotool", "xwd"}) {
    ASSERT_FALSE(FindProgram(tool).empty())
        << tool << " is not on PATH: scripts/deps.sh installs it (Debian packages xdotool, "
        << "x11-apps)";
  }
}

void PointerSession::StartViewer(const EnvChanges& env) {
  EnvChanges childEnv = {"SDL_AUDIODRIVER=dummy"};
  // The display libraries that SDL uses here (dbus, libdecor, and modules it loads and
  // unloads again) keep allocations that LeakSanitizer reports, some from unloaded modules
  // that no suppression can name. A bare SDL program leaks the same; the headless runs
  // check the program's own code for leaks.
  const char* asan = getenv("ASAN_OPTIONS");
  childEnv.push_back(std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") +
                     "detect_leaks=0");
  childEnv.insert(childEnv.end(), env.begin(), env.end());
  viewer_ = std::make_unique<Background>(
      "orvalisview",
      std::vector<std::string>{"--display", "sdl", "--screen",
                               std::to_string(kWidth) + "x" + std::to_string(kHeight), "--root",
                               dirs_.root(), "--debug-log", dir_ + "/debug.log"},
      dir_, childEnv);
  const ToolResult waited = Ctl({"wait", "--timeout", "20"});
  ASSERT_EQ(waited.exitCode, 0) << waited.err << "\norvalisview's stderr:\n" << viewer_->Stderr();
}

void PointerSession::PlaceScreenAt(int left, int top) {
  left_ = left;
  top_ = top;
  input_ = std::make_unique<XInput>(*server_, left, top);
}

void PointerSession::ExpectInDebugLog(const std::string& line) {
  std::string log;
  EXPECT_TRUE(WaitUntil([&] {
    log = ReadFile(dir_ + "/debug.log");
    return log.find(line + "\n") != std::string::npos;
  })) << "the debug log lacks the line \""
      << line << "\":\n"
      << log;
}

Picture PointerSession::Snapshot(const std::string& name) {
  const std::string file = dir_ + "/" + name;
  const ToolResult r = Ctl({"snapshot", file});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return LoadPng(file);
}

void PointerSession::DragIsAPan() {
  ASSERT_TRUE(input_->Press(kDragStartX, kDragY));
  std::string readout;
  for (int i = 1; i <= kDragSteps; ++i) {
    const int x = kDragStartX + i * kDragStep;
    ASSERT_TRUE(input_->MoveTo(x, kDragY));
    ASSERT_TRUE(WaitForReadout(
        [&](const std::string& text) {
          const std::optional<Pan> pan = ParsePan(text);
          return pan && pan->y == kDragY && std::abs(pan->x - x) <= kPanSlack && pan->span == 0;
        },
        &readout))
        << "the pointer moved to (" << x << ", " << kDragY
        << "); the DataReadout shows: " << readout;
  }
  ASSERT_TRUE(input_->Release());
  std::optional<Statistics> s;
  ASSERT_TRUE(WaitForReadout(
      [&](const std::string& text) {
        s = ParseStatistics(text);
        return s.has_value();
      },
      &readout))
      << "no statistics line after the drag; the DataReadout shows: " << readout;
  EXPECT_GE(s->pan, kDragSteps) << s->line;  // one PAN a step at least
  EXPECT_EQ(s->select + s->doubleSelect + s->hold, 0) << s->line;
  EXPECT_EQ(s->count, s->Kinds()) << s->line;
  ExpectInDebugLog(s->line);
}

void PointerSession::TapIsASelect() {
  ASSERT_TRUE(input_->Click(kTapX, kTapY));
  std::optional<Statistics> s;
  std::string readout;
  ASSERT_TRUE(WaitForReadout(
      [&](const std::string& text) {
        s = ParseStatistics(text);
        return s && s->select == 1;
      },
      &readout))
      << "no statistics line with one SELECT after the click; the DataReadout shows: " << readout;
  EXPECT_EQ(s->count, 1) << s->line;
  EXPECT_EQ(s->Kinds(), 1) << s->line;
  ExpectInDebugLog(s->line);
}

void PointerSession::CtrlDragIsAPinchThatGrowsThePanDisc() {
  const int cx = kWidth / 2, cy = kHeight / 2;
  // The pointer first, so that the key goes to the window under it.
  ASSERT_TRUE(input_->MoveTo(cx + kPinchStart, cy));
  ASSERT_TRUE(input_->Key("ctrl", true));
  ASSERT_TRUE(input_->Press(cx + kPinchStart, cy));
  std::string readout;
  Picture first;
  int lastSpan = 0;
  for (int i = 1; i <= kPinchSteps; ++i) {
    const int x = cx + kPinchStart + i * kPinchStep;
    // The mirrored finger is at (width - x, height - y): the pan point is the centre and
    // the span the distance between the two.
    const std::uint32_t span = static_cast<std::uint32_t>(x - (kWidth - x));
    ASSERT_TRUE(input_->MoveTo(x, cy));
    ASSERT_TRUE(WaitForReadout(
        [&](const std::string& text) {
          const std::optional<Pan> pan = ParsePan(text);
          return pan && pan->x == cx && pan->y == cy && pan->span == span;
        },
        &readout))
        << "the pointer moved to (" << x << ", " << cy << ") with Ctrl, a span of " << span
        << "; the DataReadout shows: " << readout;
    if (i == 1) first = Snapshot("pinch-first.png");
    lastSpan = static_cast<int>(span);
  }
  // The disc's black outline grows with its radius, half the span: its length adds about
  // 2 pi for each pixel of radius; the DataReadout's new digits change a few dozen pixels.
  const Picture last = Snapshot("pinch-last.png");
  const int firstRadius = kPinchStart + kPinchStep, lastRadius = lastSpan / 2;
  const long added = CountColour(last, 0x000000) - CountColour(first, 0x000000);
  EXPECT_GT(added, 3L * (lastRadius - firstRadius))
      << "the PAN disc should have grown from a radius of " << firstRadius << " to " << lastRadius;
  ASSERT_TRUE(input_->Release());
  ASSERT_TRUE(input_->Key("ctrl", false));
  std::optional<Statistics> s;
  ASSERT_TRUE(WaitForReadout(
      [&](const std::string& text) {
        s = ParseStatistics(text);
        return s.has_value();
      },
      &readout))
      << "no statistics line after the pinch; the DataReadout shows: " << readout;
  EXPECT_GE(s->pan, kPinchSteps) << s->line;
  EXPECT_EQ(s->count, s->Kinds()) << s->line;
  ExpectInDebugLog(s->line);
}

void PointerSession::ScreenShowsTheSnapshot() {
  // The pointer off the window, into the X screen's corner farthest from it: a compositor
  // draws its pointer into the screen's picture.
  const int farX = 2 * left_ + kWidth < screenWidth_ ? screenWidth_ - 1 : 0;
  const int farY = 2 * top_ + kHeight < screenHeight_ ? screenHeight_ - 1 : 0;
  ASSERT_TRUE(input_->ParkOnScreen(farX, farY));
  Picture snapshot, screen;
  Mismatch mismatch;
  std::string error;
  // The display shows a new picture a frame after the program made it.
  const bool same = WaitUntil([&] {
    snapshot = Snapshot("snapshot.png");
    if (!server_->Capture(&screen, &error)) return true;
    mismatch = Compare(snapshot, screen, left_, top_);
    return snapshot.width == kWidth && snapshot.height == kHeight && mismatch.count == 0;
  });
  ASSERT_EQ(error, "");
  ASSERT_EQ(snapshot.width, kWidth);
  if (!same) {
    SavePng(screen, OutputPath("screen.png"));
    SavePng(snapshot, OutputPath("snapshot.png"));
  }
  char first[64];
  std::snprintf(first, sizeof first, "0x%06X in the snapshot, 0x%06X on the screen",
                mismatch.expected, mismatch.found);
  EXPECT_TRUE(same) << mismatch.count << " pixels differ; the first at (" << mismatch.x << ", "
                    << mismatch.y << ") of the window at (" << left_ << ", " << top_
                    << "): " << first << ". Both pictures: " << OutputPath("*.png");
}

void PointerSession::EveryPointerStep() {
  ASSERT_NO_FATAL_FAILURE(DragIsAPan());
  ASSERT_NO_FATAL_FAILURE(TapIsASelect());
  ASSERT_NO_FATAL_FAILURE(CtrlDragIsAPinchThatGrowsThePanDisc());
  ASSERT_NO_FATAL_FAILURE(ScreenShowsTheSnapshot());
  CloseBoxEndsTheRun();
}

void PointerSession::CloseBoxEndsTheRun() {
  const plat::FrameMetrics frame =
      plat::ComputeFrameMetrics(kMainStyle, kMainExStyle, kWidth, kHeight);
  ASSERT_TRUE(frame.closeBox);
  const plat::Rect& box = frame.closeBoxRect;
  ASSERT_TRUE(input_->Click((box.left + box.right) / 2, (box.top + box.bottom) / 2));
  const int code = viewer_->Wait(kDisplayDeadlineMs);
  EXPECT_EQ(code, 0) << "orvalisview's stderr:\n" << viewer_->Stderr();
}

}  // namespace e2e
