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
#include "platform/base/regular_file.h"
#include "platform/base/stop_request.h"
#include "platform/base/warning_tally.h"
#include "platform/draw/draw.h"
#include "platform/gesture/engine/gesture_metrics.h"
#include "platform/kernel/kernel.h"
#include "platform/registry/registry.h"
#include "platform/window/display.h"
#include "platform/window/startup.h"
#include "render/wallpaper.h"
#include "settings/print_settings.h"
#include "settings/settings.h"
#include "touch/contact_calibration.h"

namespace {

constexpr const char* kProgram = "orvalisview";

struct Options {
  bool help = false;
  bool version = false;
  std::string root;
  std::string display;
  std::string debugLog;
  std::string snapshot;
  std::string gestureMetrics;
  std::string latencyLog;
  std::string calibration;  // the matrix, or a file holding it
  bool liveContacts = false;
  plat::Size screen;  // 0x0: the backend's
  std::int32_t dpi = 96;
  bool printSettings = false;
};

bool SetDisplay(const plat::Option<Options>&, Options* options, const std::string& v,
                std::string* error) {
  if (v != "sdl" && v != "headless" && v != "kmsdrm") {
    *error = "--display: unknown backend \"" + v + "\": use sdl, headless or kmsdrm";
    return false;
  }
  options->display = v;
  return true;
}

// --calibration shows the live contacts, so it turns them on.
bool SetCalibration(const plat::Option<Options>&, Options* options, const std::string& v,
                    std::string*) {
  options->calibration = v;
  options->liveContacts = true;
  return true;
}

using Option = plat::Option<Options>;
constexpr Option kOptions[] = {
    {"--root", "DIR", "a directory",
     "the device root (default $ORVALIS_ROOT, else\n$XDG_DATA_HOME/orvalisview)",
     plat::SetText<&Options::root>},
    {"--display", "NAME", "a backend name",
     "display backend: sdl, headless, or kmsdrm (SDL's KMSDRM\n"
     "driver, for boards without X11 or Wayland); default: sdl\n"
     "where a display is available",
     SetDisplay},
    {"--screen", "WxH", "WxH", "screen size (default: the backend's; 800x480 headless)",
     plat::SetSize<&Options::screen>},
    {"--dpi", "N", "a number", "logical pixels per inch (default 96)",
     plat::SetNumber<&Options::dpi>, false, 1, 10000},
    {"--debug-log", "FILE", "a file", "append the debug output to FILE (- for stderr)",
     plat::SetText<&Options::debugLog>},
    {"--snapshot", "FILE", "a file", "write the screen as PNG when the program ends",
     plat::SetText<&Options::snapshot>},
    {"--gesture-metrics", "FILE", "a file", "gesture engine metrics, 'name = value' lines",
     plat::SetText<&Options::gestureMetrics>},
    {"--live-contacts", nullptr, nullptr,
     "draw raw contacts as they arrive, each id in its own\ncolour, with a header of the latest "
     "contact",
     plat::SetTrue<&Options::liveContacts>},
    {"--latency-log", "FILE", "a file",
     "with --live-contacts: one line per paint with the ages\nof the packets it shows first",
     plat::SetText<&Options::latencyLog>},
    {"--calibration", "M", "a matrix or a file",
     "live contacts where the calibration matrix M puts them\n"
     "(libinput's \"a b c d e f\", on positions normalised to\n"
     "0..1), or a FILE holding it; implies --live-contacts",
     SetCalibration},
    {"--print-settings", nullptr, nullptr,
     "load the settings as a start would, print each value in\n"
     "effect and what the file holds where it differs; writes\n"
     "nothing",
     plat::SetTrue<&Options::printSettings>},
    {"--help", nullptr, nullptr, "show this text", plat::SetTrue<&Options::help>, true},
    {"-h", nullptr, nullptr, nullptr, plat::SetTrue<&Options::help>, true},
    {"--version", nullptr, nullptr, "show the program's version", plat::SetTrue<&Options::version>,
     true},
};

std::string Usage() {
  return std::string(
             "usage: orvalisview [options]\n"
             "\n"
             "Shows every gesture the gesture engine delivers and, with the companion tool\n"
             "(orvalis-touch --companion) running, the raw touch contacts of the driver.\n"
             "\n"
             "options:\n") +
         plat::OptionHelp(std::span<const Option>(kOptions), 25) +
         "\n"
         "Options that take a value accept --name=value as well as --name value.\n"
         "Exit status: 0 success, 1 failure, 2 wrong usage, 130 or 143 stopped by SIGINT\n"
         "or SIGTERM.\n";
}

// The result travels through ParseOptions to main as the exit code, so it must not be negative:
// main takes a negative result as leave to go on.
int UsageError(std::string_view what, std::string_view why) {
  return plat::PrintUsageError(kProgram, what, why);
}

// Returns -1 when parsing succeeded, else the exit code.
int ParseOptions(int argc, char** argv, Options* options) {
  plat::ArgReader args(std::vector<std::string>(argv + 1, argv + argc));
  std::string error;
  const std::span<const Option> table[] = {kOptions};
  if (!plat::ParseOptions<Options>(table, &args, options, &error)) return UsageError(error, {});
  if (options->help) {
    std::fputs(Usage().c_str(), stdout);
    return plat::kExitSuccess;
  }
  if (options->version) {
    std::fputs(plat::VersionLine(kProgram).c_str(), stdout);
    return plat::kExitSuccess;
  }
  if (args.More()) return UsageError("unknown argument \"" + args.Next() + "\"", {});
  if (!options->latencyLog.empty() && !options->liveContacts)
    return UsageError("--latency-log needs --live-contacts", {});
  return -1;
}

// --calibration: six numbers (a value with blanks), else a file holding them. -1 when
// *calibration is set, else the exit code.
int LoadCalibration(const std::string& value, ContactCalibration* calibration) {
  std::string text = value, error;
  const bool inFile = value.find_first_of(" \t") == std::string::npos;
  if (inFile &&
      plat::ReadRegularFile(value, {plat::kTextFileCap, plat::kTextLineCap}, &text, &error) != 0) {
    plat::PrintError(kProgram, "--calibration", error);
    return plat::kExitFailure;
  }
  if (ParseContactCalibration(text, calibration, &error)) return -1;
  if (inFile) {
    plat::PrintError(kProgram, "--calibration: " + value, error);
    return plat::kExitFailure;
  }
  return UsageError("--calibration: bad matrix \"" + value + "\"", error);
}

int PrintSettingsAndExit(const Options& options) {
  // Shown as a start would load them, and nothing written: the file stays as it is.
  plat::SetRegistryReadOnly();
  plat::SetScreenSize(options.screen.width > 0 ? options.screen.width : 800,
                      options.screen.height > 0 ? options.screen.height : 480);
  const Companion companion = DetectCompanion();
  StoredSettings stored;
  ReadStoredSettings(&stored);
  ViewerSettings settings;
  Screen screen;
  LoadSettings(settings, screen, companion.on);
  WallpaperRecord wallpaper{};
  LoadSelectedWallpaper(settings, wallpaper);
  ReleaseWallpaper(wallpaper);
  const int result = PrintSettings(stdout, settings, stored, screen, companion.on);
  if (companion.event != plat::kNoHandle) plat::CloseHandle(companion.event);
  return plat::StopExitCode(result);
}

}  // namespace

// The viewer proper, run by the orvalisview executable (app/launcher/main.cpp) from the
// module this file is built into.
extern "C" __attribute__((visibility("default"))) int OrvalisViewMain(int argc, char** argv) {
  plat::SetWarningProgram(kProgram);
  // From the first moment a signal stops the program by its own way out, not by dying:
  // the start gives up its waits, and the window closes as soon as it is there.
  plat::StopOnSignals();
  Options options;
  int parsed = ParseOptions(argc, argv, &options);
  if (parsed >= 0) return parsed;
  ContactCalibration calibration;
  if (!options.calibration.empty() &&
      (parsed = LoadCalibration(options.calibration, &calibration)) >= 0)
    return parsed;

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
  if (!options.gestureMetrics.empty()) {
    // A file that was asked for and cannot be used ends the start before anything is
    // shown, rather than a run without its gesture engine.
    plat::GestureMetrics metrics;
    if (!plat::LoadGestureMetrics(options.gestureMetrics, &metrics, &error)) {
      plat::PrintError(kProgram, "bad --gesture-metrics", error);
      return plat::kExitFailure;
    }
  }
  if (!options.snapshot.empty() && !plat::CheckSnapshotPath(options.snapshot, &error)) {
    plat::PrintError(kProgram, "--snapshot", error);
    return plat::kExitFailure;
  }
  // Before anything is shown: a second OrvalisView leaves the first one alone.
  if (!ClaimWindowClass()) return plat::kExitFailure;

  plat::StartTextWarmUp();  // meanwhile the display, the windows and their surfaces
  plat::DisplayOptions display;
  display.backend = options.display;
  display.width = options.screen.width;
  display.height = options.screen.height;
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
  entryOptions.live.calibration = calibration;
  int exitCode = ProgramEntry(0, entryOptions);
  plat::FinishTextWarmUp();

  if (!options.snapshot.empty() && !plat::FlushExitSnapshot(&error)) {
    plat::PrintError(kProgram, "--snapshot", error);
    if (exitCode == 0) exitCode = plat::kExitFailure;
  }
  plat::CloseDisplay();
  plat::CloseDebugLog();
  // Ended by SIGINT or SIGTERM (after the same cleanup as a close): the shell's code.
  return plat::StopExitCode(exitCode);
}
