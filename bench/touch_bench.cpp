// Raw touch figures: messages per second from orvalis-touch's queue writer through the
// TouchReader into the PacketQueue (baseline: a bare write and read of the same queue),
// and one DrawRawTouches of a 16-contact packet with its debug lines and DataReadout
// update (baseline: formatting the 16 debug lines alone).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "gesture/data_readout.h"
#include "platform/base/memory.h"
#include "platform/base/text.h"
#include "platform/draw/draw.h"
#include "platform/kernel/kernel.h"
#include "platform/queue/message_queue.h"
#include "platform/window/window.h"
#include "platform/window/window_system.h"
#include "render/drawing_kit.h"
#include "settings/settings.h"
#include "support/packet_feed.h"
#include "support/test_viewer.h"
#include "support/touch_point_builder.h"
#include "tools/touch/queue_sink.h"
#include "touch/packet_queue.h"
#include "touch/raw_touch.h"

namespace {

// Both option sets carry the same capacity and message limit and differ only in the last field,
// the access that decides which end of the queue a handle gets.
constexpr plat::QueueOptions kReaderOptions = {20, 0, kTouchQueueCapacity, kTouchMessageMax,
                                               kTouchQueueReadAccess};
constexpr plat::QueueOptions kWriterOptions = {20, 0, kTouchQueueCapacity, kTouchMessageMax,
                                               kTouchQueueWriteAccess};

// A private namespace directory, and debug output kept off the terminal.
void PrivateEnvironment() {
  // Google Benchmark may call a benchmark function several times while it settles the iteration
  // count, so the directory and the redirection are set up once per process.
  static bool done = false;
  if (done) return;
  done = true;
  // mkdtemp replaces the X characters in place, so this must be a writable array; setenv copies
  // the result, so it may go out of scope afterwards.
  char dir[] = "/tmp/orvbench.XXXXXX";
  if (mkdtemp(dir)) setenv("ORVALIS_RUNTIME_DIR", dir, 1);
  // The final 0 keeps an SDL driver already chosen in the environment, while the runtime directory
  // above is always replaced when mkdtemp succeeds.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const int null = open("/dev/null", O_WRONLY);
  // Descriptor 2 itself is redirected, so text sent to std::cerr, such as the stream handed to the
  // QueueSink, vanishes too.
  if (null >= 0) dup2(null, 2);
}

// Spaces the contacts by index so that no two share a position: index 0 passes x 400, index 15
// passes 1000, all with y 800.
TouchPoint Point(std::uint32_t i) {
  return testing_support::Touch(i)
      .At(static_cast<std::int32_t>(400 + 40 * i), 800)
      .Flags(kTouchFlagMove)
      .Contact(40, 40);
}

void BM_QueueWriteReadBaseline(benchmark::State& state) {
  PrivateEnvironment();
  const plat::Handle reader = plat::CreateMsgQueue(u"BenchQueue", &kReaderOptions);
  const plat::Handle writer = plat::CreateMsgQueue(u"BenchQueue", &kWriterOptions);
  const TouchPoint p = Point(1);
  unsigned char buffer[704];
  std::uint32_t bytes, flags;
  for (auto _ : state) {
    plat::WriteMsgQueue(writer, &p, sizeof p, 1000, 0);
    // The message was written just before on this same thread, so the read can pass a timeout of
    // 0.
    plat::ReadMsgQueue(reader, buffer, sizeof buffer, &bytes, 0, &flags);
  }
  state.SetItemsProcessed(state.iterations());
  plat::CloseHandle(writer);
  plat::CloseHandle(reader);
}
BENCHMARK(BM_QueueWriteReadBaseline);

void BM_ToolToPacketQueue(benchmark::State& state) {
  PrivateEnvironment();
  testing_support::TestViewer viewer;
  // The queue and the stop event are created before ReaderContext() is called, and the context is
  // stored in the viewer before the thread starts, because TouchReader receives a pointer to it.
  viewer->touchQueue = plat::CreateMsgQueue(kTouchQueueNameW.text, &kReaderOptions);
  viewer->stopEvent = plat::CreateEvent(nullptr, false, false);
  viewer->readerContext = viewer->ReaderContext();
  const plat::Handle thread = plat::CreateThread(TouchReader, &viewer->readerContext);
  touchtool::QueueSink sink("", &std::cerr);
  std::string error;
  // There is no return here: after SkipWithError the loop body does not run, but the code below
  // still has to stop the reader thread.
  if (!sink.Open(&error)) state.SkipWithError(error.c_str());
  const TouchPoint p = Point(1);
  std::uint64_t sent = 0;
  for (auto _ : state) {
    sink.SendFrame(&p, 1, &error);
    // Nothing draws these packets, so they are dropped after message 2048, 4096 and so on.
    if (++sent % 2048 == 0) viewer->packets.Discard();
  }
  // Every message has reached the PacketQueue once the queue is empty and the reader
  // has appended the last one (the bound is never reached: 2048 < 4096).
  while (plat::MsgQueueCount(viewer->touchQueue) != 0) std::this_thread::yield();
  state.SetItemsProcessed(state.iterations());
  // Signals the reader first, then gives it up to 30 seconds to end before the handles it works
  // with are closed.
  plat::SetEvent(viewer->stopEvent);
  plat::WaitForSingleObject(thread, 30000);
  plat::CloseHandle(thread);
  sink.Close();
  plat::CloseHandle(viewer->stopEvent);
  plat::CloseHandle(viewer->touchQueue);
}
// The work is shared with the reader thread, whose CPU time the default clock would not count, so
// the rate is taken from elapsed time.
BENCHMARK(BM_ToolToPacketQueue)->UseRealTime();

void BM_FormatTpLinesBaseline(benchmark::State& state) {
  char16_t line[1024];
  for (auto _ : state) {
    for (std::uint32_t k = 0; k < 16; ++k) {
      // Building the contact is inside the timed loop, so one iteration costs 16 Point calls as
      // well as 16 formatted lines.
      const TouchPoint p = Point(k);
      plat::StrPrintf(line, 1024,
                      u"TP[%d of %d]: (%d,%d) hSource:%08X dwID:%08X dwFlags:%08X dwMask:%08X "
                      u"dwTime:%08X cxContact:%08X cyContact:%08X dwPropertyOffset:%08X "
                      u"cbProperty:%08X\n",
                      static_cast<int>(k + 1), 16, p.x, p.y, p.hSource, p.dwID, p.dwFlags, p.dwMask,
                      p.dwTime, p.cxContact, p.cyContact, p.dwPropertyOffset, p.cbProperty);
      benchmark::DoNotOptimize(line);
    }
  }
}
BENCHMARK(BM_FormatTpLinesBaseline);

plat::LResult BenchWindowProc(plat::Hwnd w, std::uint32_t m, plat::WParam wp, plat::LParam lp) {
  return plat::DefWindowProc(w, m, wp, lp);
}

void BM_DrawRawTouches16(benchmark::State& state) {
  PrivateEnvironment();
  // Repetitions call this function again in the same process; the window system and the class are
  // set up only the first time.
  static bool ready = false;
  if (!ready) {
    ready = true;
    plat::WindowSystemInit(800, 480);
    plat::WindowClass wc{};
    wc.windowProc = BenchWindowProc;
    wc.className = u"TouchBench";
    plat::RegisterClass(&wc);
  }
  testing_support::TestViewer viewer;
  ViewerWindows& windows = viewer->windows;
  // The main window comes first because the readout takes its handle as parent.
  windows.main =
      plat::CreateWindow(0, u"TouchBench", u"bench", 0x10C90000, 0, 0, 800, 480, 0, 0, 0, nullptr);
  windows.readout = plat::CreateWindow(0, u"static", u"", 0x50800001, 0, 0, 984, 20, windows.main,
                                       102, 0, nullptr);
  RenderState& render = viewer->render;
  render.canvas = plat::CreateCompatibleDC(0);
  // The selected bitmap gives the canvas its 800 by 480 pixels, so drawing goes to memory.
  plat::SelectObject(render.canvas, plat::CreateCompatibleBitmap(render.canvas, 800, 480));
  ViewerSettings& settings = viewer->settings;
  settings.ShowData = 1;
  settings.ShowContact = 1;
  settings.ShowIDWarning = 1;
  settings.ShowContactsWarning = 1;
  settings.ContactsMin = 12;
  settings.ContactsMax = 80;
  std::vector<TouchPoint> points;
  for (std::uint32_t i = 0; i < 16; ++i) points.push_back(Point(i));
  const RawTouchOutput output{render.canvas, ShowPacketInReadout, &viewer->readout};
  for (auto _ : state) {
    // Each pass needs its packet queued anew; that refill is kept out of the figure, while Drain()
    // below is timed together with the drawing.
    state.PauseTiming();
    testing_support::QueuePoints(viewer->packets, points);
    state.ResumeTiming();
    DrawRawTouches(viewer->Drain(), output);
  }
  plat::DestroyWindow(windows.main);
}
// Five repetitions are reduced to their aggregates, in microseconds, whereas the formatting
// baseline reports in the default nanoseconds.
BENCHMARK(BM_DrawRawTouches16)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
