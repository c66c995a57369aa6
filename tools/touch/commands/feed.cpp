// orvalis-touch feed: the source's frames to OrvalisView's "TouchInput", checking the
// driver on the way. send and a recording run go through the same pipeline.
#include <algorithm>
#include <memory>

#include "platform/kernel/kernel.h"
#include "tools/touch/check_command.h"
#include "tools/touch/commands/subcommand.h"
#include "tools/touch/companion.h"
#include "tools/touch/queue_sink.h"
#include "tools/touch/record/recorder.h"
#include "tools/touch/touch_source.h"
#include "tools/touch/touch_tool.h"
#include "tools/touch/unsent_sink.h"
#include "tools/touch/view_screen.h"

namespace touchtool {

namespace {

constexpr std::uint64_t kMaxWaitS = 3600;

constexpr ToolOption kFeedOptions[] = {
    {"--companion", nullptr, nullptr,
     "hold \"OrvalisAutoData\" from the start (start this before\n"
     "OrvalisView), wait for its window, post 0x8000, wait until the\n"
     "event is set, then feed the source; hold the event until it ends",
     plat::SetTrue<&ToolOptions::companion>},
    {"--wait-window", "S", "a number of seconds",
     "how long --companion waits for the window and the event (10)",
     plat::SetNumber<&ToolOptions::waitWindowS>, false, 0, kMaxWaitS},
    {"--gestures", nullptr, nullptr, "also send every frame to OrvalisView's gesture engine",
     plat::SetTrue<&ToolOptions::gestures>},
    {"--class", "NAME", "a class name", "OrvalisView's window class (OrvalisViewClass)",
     plat::SetNonEmpty<&ToolOptions::className>},
};

int Fail(std::ostream& err, const std::string& text) {
  err << plat::ErrorLine(kProgram, text, {});
  return kExitFailed;
}

// Counts the events the source read, for the closing line of a recording run.
class EventCounter : public InputEventObserver {
 public:
  void OnDevice(const DeviceInfo&) override {}
  void OnEvent(const InputEvent&) override { ++events; }
  void OnEnd() override {}
  std::uint64_t events = 0;
};

}  // namespace

OptionTable FeedOptions() {
  return kFeedOptions;
}

std::span<const OptionTable> FeedTables() {
  static const OptionTable tables[] = {CommonOptions(), SourceOptions(), FeedOptions(),
                                       CheckOptionsTable()};
  return tables;
}

int RunFeedCommand(const ToolOptions& options, const ToolIo& io) {
  std::ostream& out = io.out;
  std::ostream& err = io.err;
  std::string error;
  // The companion holds the event before anything else can take time.
  Companion companion;
  if (options.companion && !companion.Hold(&error)) return Fail(err, error);

  TouchSource source;
  if (const int code = source.Open(options, err); code != kExitOk) return code;

  SourceRun run;
  std::unique_ptr<Recorder> recorder;
  EventCounter recorded;
  if (!options.recordPath.empty()) {
    recorder = MakeRecorder(options.recordPath, options.recordFormat, &error);
    if (!recorder) return Fail(err, error);
    run.observers.push_back(recorder.get());
    run.observers.push_back(&recorded);
  }
  // A run that feeds OrvalisView checks the driver on the way.
  CheckOptions checkOptions;
  if (!MakeCheckOptions(options, &io.stop, &checkOptions, &error)) return Fail(err, error);
  DriverChecks checks(checkOptions);
  const bool feed = FeedsViewer(options);
  const bool checking =
      feed && (options.source == SourceKind::kDevice || options.source == SourceKind::kReplay ||
               options.source == SourceKind::kScript);
  if (checking) run.observers.push_back(&checks);

  QueueSink queue(options.gestures ? options.className : std::string(), &err);
  UnsentSink unsent(&err);
  TouchSink& sink = feed ? static_cast<TouchSink&>(queue) : unsent;
  if (feed && !queue.Open(&error)) return Fail(err, error);
  if (options.companion &&
      !companion.Announce(options.className, options.waitWindowS, io.stop, &out, &error)) {
    return error.empty() ? kExitInterrupted : Fail(err, error);
  }

  // Fed positions span the running view's screen unless --screen says otherwise.
  ScreenSize screen = options.screen;
  const bool scales = options.source == SourceKind::kDevice ||
                      options.source == SourceKind::kReplay ||
                      options.source == SourceKind::kScript;
  if (feed && scales) ChooseViewScreen(options.className, options.screenGiven, &screen, err);
  run.screen = &screen;
  ClockPacer clock(&io.stop);
  run.pacer = options.fast ? nullptr : &clock;
  run.timeBase = plat::GetTickCount();
  bool ok = source.Run(run, io.stop, &sink, &error);
  const std::uint64_t unread = feed ? queue.Close() : 0;
  // The recording is closed cleanly whatever ended the source: what was read is kept.
  std::string closeError;
  const bool closed = !recorder || CloseRecording(recorder.get(), ok, &error, &closeError);
  if (!ok) return Fail(err, error);
  if (!closed) return Fail(err, closeError);
  if (checking) WarnFailedChecks(checks, err);
  if (recorder) {
    out << kProgram << ": " << recorded.events << " events recorded to " << options.recordPath
        << std::endl;
  }
  const bool stopped = io.stop.load(std::memory_order_relaxed);
  if (!feed) return stopped ? kExitInterrupted : kExitOk;
  const std::uint64_t sent = queue.messagesSent();
  if (unread != 0) {
    return Fail(err, std::to_string(std::min(unread, sent)) + " of " + std::to_string(sent) +
                         " messages were not read: is OrvalisView running?");
  }
  out << kProgram << ": " << sent << " messages sent to \"" << kTouchQueueName << '"' << std::endl;
  return stopped ? kExitInterrupted : kExitOk;
}

}  // namespace touchtool
