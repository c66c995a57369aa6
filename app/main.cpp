// orvalisview: the command line, the platform set-up around the program's entry, and
// --print-settings.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app_state.h"
#include "app/entry.h"
#include "platform/base/debug.h"
#include "platform/base/fault.h"
#include "platform/base/metrics.h"
#include "platform/base/paths.h"
#include "platform/draw/draw.h"
#include "platform/kernel/kernel.h"
#include "platform/window/display.h"
#include "platform/window/window_system.h"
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
    "  --print-settings       load the settings as a start would (writing missing\n"
    "                         defaults back), print them and exit\n"
    "  --help                 show this text\n";

struct Options {
  std::string root;
  std::string display;
  std::string debugLog;
  std::string snapshot;
  std::string gestureMetrics;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t dpi = 96;
  bool printSettings = false;
};

int UsageError(const char* message, const char* value) {
  std::fprintf(stderr, "orvalisview: %s%s%s\n", message, value ? ": " : "", value ? value : "");
  std::fprintf(stderr, "Try 'orvalisview --help'.\n");
  return 2;
}

// Returns -1 when parsing succeeded, else the exit code.
int ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    auto value = [&](const char** out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    const char* v = nullptr;
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (std::strcmp(arg, "--print-settings") == 0) {
      options->printSettings = true;
    } else if (std::strcmp(arg, "--root") == 0) {
      if (!value(&v)) return UsageError("--root needs a directory", nullptr);
      options->root = v;
    } else if (std::strcmp(arg, "--display") == 0) {
      if (!value(&v)) return UsageError("--display needs a backend name", nullptr);
      if (std::strcmp(v, "sdl") != 0 && std::strcmp(v, "headless") != 0)
        return UsageError("unknown display backend (use sdl or headless)", v);
      options->display = v;
    } else if (std::strcmp(arg, "--screen") == 0) {
      if (!value(&v)) return UsageError("--screen needs WxH", nullptr);
      if (!plat::ParseScreenSize(v, &options->width, &options->height))
        return UsageError("bad screen size (expected WxH, e.g. 800x480)", v);
    } else if (std::strcmp(arg, "--dpi") == 0) {
      if (!value(&v)) return UsageError("--dpi needs a number", nullptr);
      char* end = nullptr;
      long dpi = std::strtol(v, &end, 0);
      if (!end || *end != '\0' || dpi < 1 || dpi > 10000)
        return UsageError("bad dpi (expected 1 to 10000)", v);
      options->dpi = static_cast<std::int32_t>(dpi);
    } else if (std::strcmp(arg, "--debug-log") == 0) {
      if (!value(&v)) return UsageError("--debug-log needs a file", nullptr);
      options->debugLog = v;
    } else if (std::strcmp(arg, "--snapshot") == 0) {
      if (!value(&v)) return UsageError("--snapshot needs a file", nullptr);
      options->snapshot = v;
    } else if (std::strcmp(arg, "--gesture-metrics") == 0) {
      if (!value(&v)) return UsageError("--gesture-metrics needs a file", nullptr);
      options->gestureMetrics = v;
    } else {
      return UsageError("unknown option", arg);
    }
  }
  return -1;
}

int PrintSettingsAndExit(const Options& options) {
  plat::SetScreenSize(options.width > 0 ? options.width : 800,
                      options.height > 0 ? options.height : 480);
  DetectCompanion();
  LoadSettings();
  int result = PrintSettings(stdout);
  if (CompanionEvent != plat::kNoHandle) plat::CloseHandle(CompanionEvent);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  int parsed = ParseOptions(argc, argv, &options);
  if (parsed >= 0) return parsed;

  std::string error;
  if (const char* faults = std::getenv("ORVALIS_FAULTS"); faults && *faults) {
    if (!plat::FaultArmFromList(faults, &error)) return UsageError("bad ORVALIS_FAULTS", faults);
  }
  if (!plat::InitDeviceRoot(options.root, &error)) {
    std::fprintf(stderr, "orvalisview: cannot use the device root: %s\n", error.c_str());
    return 1;
  }
  if (!options.debugLog.empty() && !plat::SetDebugLog(options.debugLog)) return 1;
  plat::SetLogicalDpi(options.dpi);
  if (options.printSettings) return PrintSettingsAndExit(options);

  plat::DisplayOptions display;
  display.backend = options.display;
  display.width = options.width;
  display.height = options.height;
  if (!plat::OpenDisplay(display, &error)) {
    std::fprintf(stderr, "orvalisview: %s\n", error.c_str());
    return 1;
  }
  plat::WarmUpText();
  plat::InstallCloseOnSignals();

  if (!options.snapshot.empty()) plat::SetExitSnapshot(options.snapshot);

  EntryOptions entryOptions;
  entryOptions.gestureMetricsFile = options.gestureMetrics;
  int exitCode = ProgramEntry(0, entryOptions);

  if (!options.snapshot.empty() && !plat::FlushExitSnapshot(&error)) {
    std::fprintf(stderr, "orvalisview: cannot write the snapshot %s: %s\n",
                 options.snapshot.c_str(), error.c_str());
    if (exitCode == 0) exitCode = 1;
  }
  plat::CloseDisplay();
  plat::CloseDebugLog();
  return exitCode;
}
