// The live view's cost per display refresh: one drain of a 16-contact packet (dump,
// checks) with every contact's trail drawn, the header strip and the marks of the 16
// contacts down, at 800x480 and 1920x1080; and the same with the paint that copies the
// Canvas to the window. Input-to-paint latency is measured end to end by
// bench/live_latency.sh.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/draw/draw.h"
#include "platform/kernel/kernel.h"
#include "platform/window/display.h"
#include "platform/window/window.h"
#include "render/drawing_kit.h"
#include "render/live_contacts_draw.h"
#include "settings/settings.h"
#include "support/packet_feed.h"
#include "support/test_viewer.h"
#include "support/touch_point_builder.h"
#include "touch/live_contacts.h"
#include "touch/live_drain.h"
#include "touch/live_wake.h"
#include "touch/packet_queue.h"
#include "touch/paint_latency.h"

namespace {

constexpr std::uint32_t kContacts = 16;

// Runs its body once per process, however many benchmarks and repetitions call it. mkdtemp
// replaces the X's in `dir` in place, and setenv copies the result, so the local array may go out
// of scope.
void PrivateEnvironment() {
  static bool done = false;
  if (done) return;
  done = true;
  char dir[] = "/tmp/orvbench.XXXXXX";
  if (mkdtemp(dir)) setenv("ORVALIS_RUNTIME_DIR", dir, 1);
  const int null = open("/dev/null", O_WRONLY);
  // Redirects stderr for the rest of the process, so the timings don't include a terminal's speed.
  if (null >= 0) dup2(null, 2);  // the debug dump
}

plat::LResult BenchProc(plat::Hwnd w, std::uint32_t msg, plat::WParam wp, plat::LParam lp) {
  return plat::DefWindowProc(w, msg, wp, lp);
}

// Contact i of frame n: sixteen fingers each circling its own centre, 4 pixels a frame.
std::vector<TouchPoint> Frame(std::uint32_t n, std::int32_t width, std::int32_t height) {
  std::vector<TouchPoint> packet(kContacts);
  for (std::uint32_t i = 0; i < kContacts; ++i) {
    // A step of 0.05 radians on a radius of 80 pixels gives the 4 pixels per frame; adding i
    // starts each finger at a different angle.
    const double angle = 0.05 * n + i;
    // The centres form a 4 by 4 grid. At 800x480 contact 5 has column 2 and row 2, so its centre
    // is (320, 192); the outermost centres, (160, 96) and (640, 384), keep every circle on the
    // screen.
    const std::int32_t cx = static_cast<std::int32_t>(width / 5 * (1 + i % 4));
    const std::int32_t cy = static_cast<std::int32_t>(height / 5 * (1 + i / 4));
    const std::int32_t x = cx + static_cast<std::int32_t>(80 * std::cos(angle));
    const std::int32_t y = cy + static_cast<std::int32_t>(80 * std::sin(angle));
    // Only frame 0 puts the contacts down and no frame lifts them, so all 16 stay down for the
    // whole run. Times run 1, 5, 9, starting above zero.
    packet[i] = testing_support::Touch(i)
                    .At(4 * x, 4 * y)
                    .Flags(n == 0 ? kTouchFlagDown : kTouchFlagMove)
                    .Time(n * 4 + 1)
                    .Contact(40, 40);
  }
  return packet;
}

void RunLive(benchmark::State& state, bool paint) {
  PrivateEnvironment();
  const auto width = static_cast<std::int32_t>(state.range(0));
  const auto height = static_cast<std::int32_t>(state.range(1));
  std::string error;
  if (!plat::OpenDisplay({"headless", width, height}, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  plat::WindowClass wc{};
  // The procedure does no painting of its own: RunLive calls the paint directly, without a message
  // loop.
  wc.windowProc = BenchProc;
  wc.className = u"LiveBench";
  plat::RegisterClass(&wc);
  {
    // The inner block destroys the viewer before CloseDisplay runs, while the display it was set
    // up on is still open.
    testing_support::TestViewer fresh;
    Viewer& viewer = *fresh;
    viewer.windows.main = plat::CreateWindow(0, u"LiveBench", u"bench", 0x10C90000, 0, 0, width,
                                             height, 0, 0, 0, nullptr);
    viewer.screen = Screen{width, height, {0, 0, width, height}};
    CreateCanvas(viewer.render);
    ViewerSettings& settings = viewer.settings;
    // Both warnings are on, so their checks are part of the measured cost. The contact size of 40
    // that Frame sets lies between ContactsMin 0 and ContactsMax 80.
    settings.ShowIDWarning = 1;
    settings.ShowContactsWarning = 1;
    settings.ContactsMin = 0;
    settings.ContactsMax = 80;
    CreateLiveDrawing(viewer.render);
    viewer.wake.TurnOn(viewer.windows.main);
    const LiveDrainTarget target{viewer.live, viewer.latency, nullptr, nullptr};
    // The lambda captures nothing and gets the viewer through the context pointer, so the viewer
    // must outlive `marks`.
    const PaintOverlay marks{[](plat::Hdc dc, void* context) {
                               const Viewer& v = *static_cast<const Viewer*>(context);
                               DrawLiveMarks(dc, v.render, v.live);
                             },
                             &viewer};

    std::uint32_t n = 0;
    for (auto _ : state) {
      state.PauseTiming();
      // Building and queueing the packet is kept out of the timing. n++ builds the frame from the
      // old value, so the first pass builds frame 0 and queues it with 1.
      const std::vector<TouchPoint> frame = Frame(n++, width, height);
      testing_support::QueuePoints(viewer.packets, frame, n);
      state.ResumeTiming();
      // The drain comes first because it updates viewer.live, which the trails, the header strip
      // and the marks are then drawn from.
      DrainLiveContacts(viewer.Drain(), target);
      DrawLiveTrails(viewer.render, viewer.live);
      DrawHeaderStrip(viewer.render, viewer.live, n * 4000);
      if (paint) {
        // Marks the whole window as needing a paint, without an erase, so that the paint below has
        // an area to copy on every pass.
        plat::InvalidateRect(viewer.windows.main, nullptr, false);
        PaintFromCanvas(viewer.render, viewer.windows.main, marks);
        NotePaint(viewer.latency, n + 1);
      } else {
        // With no paint to carry the overlay, the marks go straight onto the Canvas, so both
        // benchmarks include their cost.
        DrawLiveMarks(viewer.render.canvas, viewer.render, viewer.live);
      }
    }
    // The wake is given up before its window is destroyed, so it never refers to a window that is
    // gone.
    viewer.wake.TurnOff();
    plat::DestroyWindow(viewer.windows.main);
  }
  plat::CloseDisplay();
}

void BM_LiveDrainAndDraw16(benchmark::State& state) {
  RunLive(state, false);
}
void BM_LiveDrainDrawAndPaint16(benchmark::State& state) {
  RunLive(state, true);
}

// The two Args values become range(0) and range(1), the width and height in RunLive. Five
// repetitions are run, and only their aggregates, such as mean and median, are reported.
#define LIVE_SIZES(b)                 \
  b->Args({800, 480})                 \
      ->Args({1920, 1080})            \
      ->Unit(benchmark::kMicrosecond) \
      ->Repetitions(5)                \
      ->ReportAggregatesOnly(true)
LIVE_SIZES(BENCHMARK(BM_LiveDrainAndDraw16));
LIVE_SIZES(BENCHMARK(BM_LiveDrainDrawAndPaint16));

}  // namespace

BENCHMARK_MAIN();
