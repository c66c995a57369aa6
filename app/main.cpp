// orvalisview: the command line, the platform set-up around the program's entry, and
// --print-settings.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/entry.h"
#include "platform/base/command_line.h"
#include "platform/base/debug.h"
#include "platform/base/fault.h"
#include "platform/base/metrics.h"
#include "platform/base/paths.h"
#include "platform/draw/draw.h"
#include "platform/kernel/kernel.h"
#include "platform/registry/registry.h"
#include "platform/window/display.h"
#include "platform/window/startup.h"
#include "render/wallpaper.h"
#include "settings/print_settings.h"
#include "settings/settings.h"

namespace {

constexpr const char* kUsage =
    "usage: orvalisview [options]\n"
    "\n"
    "Shows every gesture the gesture engine delivers and, with the companion tool\n"
    "(orvalis-touch --companion) running, the raw touch contacts of the driver.\n"
    "\n"
    "options:\n"
    "  --root DIR             the device root (default $ORVALIS_ROOT, else\n"
    "                         $XDG_DATA_HOME/orvalisview)\n"
    "  --display NAME         display backend: sdl or headless (default: sdl where a\n"
    "                         display is available)\n"
    "  --screen WxH           screen size (default: the backend's; 800x480 headless)\n"
    "  --dpi N                logical pixels per inch (default 96)\n"
    "  --debug-log FILE       also append the debug output to FILE\n"
    "  --snapshot FILE        write the screen as PNG when the program ends\n"
    "  --gesture-metrics FILE gesture engine metrics, 'name = value' lines\n"
    "  --live-contacts        draw raw contacts as they arrive, each id in its own\n"
    "                         colour, with a header of the latest contact\n"
    "  --latency-log FILE     with --live-contacts: one line per paint with the ages\n"
    "                         of the packets it shows first\n"
    "  --print-settings       load the settings as a start would (writing missing\n"
    "                         defaults back), print them and exit\n"
    "  --help                 show this text\n"
    "  --version              show the program's version\n"
    "\n"
    "Options that take a value accept --name=value as well as --name value.\n"
    "Exit status: 0 success, 1 failure, 2 wrong usage.\n";

struct Options {
  std::string root;
  std::string display;
  std::string debugLog;
  std::string snapshot;
  std::string gestureMetrics;
  std::string latencyLog;
  bool liveContacts = false;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t dpi = 96;
  bool printSettings = false;
};

constexpr const char* kProgram = "orvalisview";

// The options that take a value, and what the value is.
struct ValueOption {
  const char* name;
  const char* what;
};
constexpr ValueOption kValueOptions[] = {
    {"--root", "a directory"},       {"--display", "a backend name"}, {"--screen", "WxH"},
    {"--dpi", "a number"},           {"--debug-log", "a file"},       {"--snapshot", "a file"},
    {"--gesture-metrics", "a file"}, {"--latency-log", "a file"},
};

const char* ValueNeeded(const std::string& option) {
  for (const ValueOption& o : kValueOptions)
    if (option == o.name) return o.what;
  return nullptr;
}

int UsageError(std::string_view what, std::string_view why) {
  return plat::PrintUsageError(kProgram, what, why);
}

// Returns -1 when parsing succeeded, else the exit code.
int ParseOptions(int argc, char** argv, Options* options) {
  plat::ArgReader args(std::vector<std::string>(argv + 1, argv + argc));
  std::string v, error;
  while (args.More()) {
    const std::string arg = args.Next();
    const char* what = ValueNeeded(arg);
    const bool flag = arg == "--help" || arg == "-h" || arg == "--version" ||
                      arg == "--print-settings" || arg == "--live-contacts";
    if (!what && !flag) return UsageError("unknown option \"" + arg + "\"", {});
    if (what ? !args.Value(what, &v, &error) : !args.NoValue(&error)) return UsageError(error, {});
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return plat::kExitSuccess;
    } else if (arg == "--version") {
      std::fputs(plat::VersionLine(kProgram).c_str(), stdout);
      return plat::kExitSuccess;
    } else if (arg == "--print-settings") {
      options->printSettings = true;
    } else if (arg == "--root") {
      options->root = v;
    } else if (arg == "--display") {
      if (v != "sdl" && v != "headless")
        return UsageError("--display: unknown backend \"" + v + "\"", "use sdl or headless");
      options->display = v;
    } else if (arg == "--screen") {
      if (!plat::ParseScreenSize(v.c_str(), &options->width, &options->height))
        return UsageError("--screen: bad size \"" + v + "\"", "expected WxH, e.g. 800x480");
    } else if (arg == "--dpi") {
      char* end = nullptr;
      const long dpi = std::strtol(v.c_str(), &end, 0);
      if (v.empty() || *end != '\0' || dpi < 1 || dpi > 10000)
        return UsageError("--dpi: bad value \"" + v + "\"", "expected 1 to 10000");
      options->dpi = static_cast<std::int32_t>(dpi);
    } else if (arg == "--debug-log") {
      options->debugLog = v;
    } else if (arg == "--snapshot") {
      options->snapshot = v;
    } else if (arg == "--gesture-metrics") {
      options->gestureMetrics = v;
    } else if (arg == "--live-contacts") {
      options->liveContacts = true;
    } else if (arg == "--latency-log") {
      options->latencyLog = v;
    }
  }
  if (!options->latencyLog.empty() && !options->liveContacts)
    return UsageError("--latency-log needs --live-contacts", {});
  return -1;
}

int PrintSettingsAndExit(const Options& options) {
  plat::SetScreenSize(options.width > 0 ? options.width : 800,
                      options.height > 0 ? options.height : 480);
  const Companion companion = DetectCompanion();
  ViewerSettings settings;
  Screen screen;
  LoadSettings(settings, screen, companion.on);
  WallpaperRecord wallpaper{};
  LoadSelectedWallpaper(settings, wallpaper);
  ReleaseWallpaper(wallpaper);
  // Values that could not be written back make the printout a lie about the file.
  int result =
      plat::RegistryWritesHeldBack() ? plat::kExitFailure : PrintSettings(stdout, settings);
  if (companion.event != plat::kNoHandle) plat::CloseHandle(companion.event);
  return result;
}

}  // namespace

// The viewer proper, run by the orvalisview executable (app/launcher/main.cpp) from the
// module this file is built into.
extern "C" __attribute__((visibility("default"))) int OrvalisViewMain(int argc, char** argv) {
  Options options;
  int parsed = ParseOptions(argc, argv, &options);
  if (parsed >= 0) return parsed;

  std::string error;
  if (const char* faults = std::getenv("ORVALIS_FAULTS"); faults && *faults) {
    if (!plat::FaultArmFromList(faults, &error))
      return UsageError("bad ORVALIS_FAULTS \"" + std::string(faults) + "\"", error);
  }
  if (!plat::InitDeviceRoot(options.root, &error)) {
    plat::PrintError(kProgram, "cannot use the device root", error);
    return plat::kExitFailure;
  }
  if (!options.debugLog.empty()) {
    // The debug log's own open reports in the platform's words; the program names the
    // file in its error form first.
    if (!plat::CanAppendDebugLog(options.debugLog, &error)) {
      plat::PrintError(kProgram, "cannot open the debug log " + options.debugLog, error);
      return plat::kExitFailure;
    }
    if (!plat::SetDebugLog(options.debugLog)) return plat::kExitFailure;
  }
  plat::SetLogicalDpi(options.dpi);
  if (options.printSettings) return PrintSettingsAndExit(options);
  std::shared_ptr<plat::OutputFile> latencyLog;
  if (!options.latencyLog.empty() && !(latencyLog = OpenLatencyLog(options.latencyLog, &error))) {
    plat::PrintError(kProgram, "cannot open the latency log " + options.latencyLog, error);
    return plat::kExitFailure;
  }
  // Before anything is shown: a second OrvalisView leaves the first one alone.
  if (!ClaimWindowClass()) return plat::kExitFailure;

  plat::StartTextWarmUp();  // meanwhile the display, the windows and their surfaces
  plat::DisplayOptions display;
  display.backend = options.display;
  display.width = options.width;
  display.height = options.height;
  if (!plat::OpenDisplay(display, &error)) {
    plat::PrintError(kProgram, "cannot open the display", error);
    return plat::kExitFailure;
  }
  plat::InstallCloseOnSignals();

  if (!options.snapshot.empty()) plat::SetExitSnapshot(options.snapshot);

  EntryOptions entryOptions;
  entryOptions.gestureMetricsFile = options.gestureMetrics;
  entryOptions.live.enabled = options.liveContacts;
  entryOptions.live.latencyLog = latencyLog;
  int exitCode = ProgramEntry(0, entryOptions);
  plat::FinishTextWarmUp();

  if (!options.snapshot.empty() && !plat::FlushExitSnapshot(&error)) {
    plat::PrintError(kProgram, "cannot write the snapshot " + options.snapshot, error);
    if (exitCode == 0) exitCode = plat::kExitFailure;
  }
  plat::CloseDisplay();
  plat::CloseDebugLog();
  return exitCode;
}
