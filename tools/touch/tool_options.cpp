#include "tools/touch/tool_options.h"

#include <string>

#include "platform/base/command_line.h"
#include "platform/base/number_text.h"

namespace touchtool {

namespace {

constexpr std::uint64_t kMaxWaitS = 3600;
constexpr std::uint64_t kMaxScreenSide = 65535;
constexpr std::uint64_t kMaxDeviceIndex = 1023;
constexpr std::uint64_t kMaxRateHz = 100000;

bool ParseScreen(const std::string& text, ScreenSize* screen) {
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return false;
  std::uint64_t w, h;
  if (!plat::ParseUnsignedNumber(std::string_view(text).substr(0, x), kMaxScreenSide, &w) ||
      !plat::ParseUnsignedNumber(std::string_view(text).substr(x + 1), kMaxScreenSide, &h) ||
      w == 0 || h == 0) {
    return false;
  }
  screen->width = static_cast<std::int32_t>(w);
  screen->height = static_cast<std::int32_t>(h);
  return true;
}

bool SetSource(ToolOptions* options, SourceKind kind, std::string* error) {
  if (options->source != SourceKind::kNone) {
    *error = "give one source only (--device, --replay, --script or send)";
    return false;
  }
  options->source = kind;
  return true;
}

// What --record and its companions ask for.
bool CheckRecording(const ToolOptions& options, std::string* error) {
  if (options.recordPath.empty()) {
    if (options.recordFormatGiven || options.feed) {
      *error = std::string(options.feed ? "--feed" : "--record-format") + " goes with --record";
      return false;
    }
    return true;
  }
  if (options.source == SourceKind::kSendPoints || options.source == SourceKind::kSendBytes) {
    *error = "--record goes with --device, --replay or --script, not send";
    return false;
  }
  if (options.source == SourceKind::kReplay && options.recordPath == options.path) {
    *error = "--record " + options.recordPath + ": the file being replayed";
    return false;
  }
  if (!FeedsViewer(options) && (options.gestures || options.companion)) {
    *error = std::string(options.gestures ? "--gestures" : "--companion") +
             " feeds OrvalisView: a recording run does that with --feed";
    return false;
  }
  return true;
}

// What --check and --describe ask for: they read the source alone, without OrvalisView.
bool CheckChecks(const ToolOptions& options, std::string* error) {
  if ((!options.jsonPath.empty() || !options.reportDir.empty()) && !options.check) {
    *error = std::string(options.jsonPath.empty() ? "--report" : "--json") + " goes with --check";
    return false;
  }
  const CheckControls& controls = options.checkControls;
  if (options.describe && (controls.strict || !controls.skip.empty() || !controls.only.empty() ||
                           !controls.thresholdsPath.empty())) {
    *error = "--strict, --skip, --only and --thresholds go with the checks, not --describe";
    return false;
  }
  if (!options.check && !options.describe) return true;
  const char* mode = options.check ? "--check" : "--describe";
  if (options.check && options.describe) {
    *error = "--check and --describe go one at a time";
    return false;
  }
  if (options.source == SourceKind::kSendPoints || options.source == SourceKind::kSendBytes ||
      (options.describe && options.source == SourceKind::kScript)) {
    *error = std::string(mode) + (options.describe ? " takes --device or --replay"
                                                   : " takes --device, --replay or --script");
    return false;
  }
  // --check records what it checks with --record; --describe reads no events to record.
  const char* feeding = options.companion                                 ? "--companion"
                        : options.gestures                                ? "--gestures"
                        : options.describe && !options.recordPath.empty() ? "--record"
                                                                          : nullptr;
  if (feeding) {
    *error = std::string(feeding) + " does not go with " + mode + ", which reads the source alone";
    return false;
  }
  return true;
}

// What the options say together.
bool CheckCombination(const ToolOptions& options, std::string* error) {
  if (options.source == SourceKind::kNone) {
    *error = "no source given (--device, --replay, --script or send)";
    return false;
  }
  if (!options.descPath.empty() && options.source != SourceKind::kReplay) {
    *error = "--desc goes with --replay";
    return false;
  }
  if (options.deviceIndex >= 0 && options.source != SourceKind::kReplay) {
    *error = "--device-index goes with --replay";
    return false;
  }
  if (options.fast && options.source != SourceKind::kReplay &&
      options.source != SourceKind::kScript) {
    *error = "--fast goes with --replay or --script";
    return false;
  }
  return CheckRecording(options, error) && CheckChecks(options, error);
}

// The options that take a value, and what the value is.
struct ValueOption {
  const char* name;
  const char* what;
};
constexpr ValueOption kValueOptions[] = {
    {"--wait-window", "a number of seconds"},
    {"--screen", "WxH"},
    {"--class", "a class name"},
    {"--desc", "a file"},
    {"--device", "a file"},
    {"--evemu", "a file"},
    {"--replay", "a file"},
    {"--script", "a file"},
    {"--device-index", "a number"},
    {"--record", "a file"},
    {"--record-format", "evemu or yaml"},
    {"--json", "a file"},
    {"--report", "a folder"},
    {"--min-rate", "a rate in Hz"},
    {"--root", "a folder"},
};

const char* ValueNeeded(const std::string& option) {
  for (const ValueOption& o : kValueOptions)
    if (option == o.name) return o.what;
  return nullptr;
}

// The options without a value, and what each sets. --help and --version end the parse.
struct FlagOption {
  const char* name;
  bool ToolOptions::*field;
};
constexpr FlagOption kFlagOptions[] = {
    {"--help", &ToolOptions::help},         {"-h", &ToolOptions::help},
    {"--version", &ToolOptions::version},   {"--companion", &ToolOptions::companion},
    {"--gestures", &ToolOptions::gestures}, {"--fast", &ToolOptions::fast},
    {"--verbose", &ToolOptions::verbose},   {"--feed", &ToolOptions::feed},
    {"--check", &ToolOptions::check},       {"--describe", &ToolOptions::describe},
};

bool ToolOptions::*FlagField(const std::string& option) {
  for (const FlagOption& o : kFlagOptions)
    if (option == o.name) return o.field;
  return nullptr;
}

// A value that must not be empty: "OPTION: empty WHAT" otherwise.
bool TakeNonEmpty(const std::string& option, const std::string& value, const char* what,
                  std::string* target, std::string* error) {
  if (value.empty()) {
    *error = option + ": empty " + what;
    return false;
  }
  *target = value;
  return true;
}

// A number from `minimum` to `maximum`: "OPTION: bad WHAT "VALUE" (MIN to MAX UNIT)"
// otherwise.
bool TakeNumber(const std::string& option, const std::string& value, std::uint64_t minimum,
                std::uint64_t maximum, const char* what, const char* unit, std::uint64_t* number,
                std::string* error) {
  if (plat::ParseUnsignedNumber(value, maximum, number) && *number >= minimum) return true;
  *error = option + ": bad " + what + " \"" + value + "\" (" + std::to_string(minimum) + " to " +
           std::to_string(maximum) + unit + ")";
  return false;
}

// send POINT... or send --bytes N (also --bytes=N).
bool ParseSend(const std::vector<std::string>& rest, ToolOptions* options, std::string* error) {
  plat::ArgReader reader(rest);
  if (reader.More() && reader.Next() == "--bytes") {
    options->source = SourceKind::kSendBytes;
    std::string v;
    std::uint64_t n;
    if (!reader.Value("a size", &v, error) || reader.More() ||
        !plat::ParseUnsignedNumber(v, kTouchMessageMax, &n)) {
      *error = "send --bytes takes one size from 0 to " + std::to_string(kTouchMessageMax);
      return false;
    }
    options->bytes = static_cast<std::uint32_t>(n);
    return CheckCombination(*options, error);
  }
  options->points = rest;
  if (options->points.empty() || options->points.size() > kMaxTouchPoints) {
    *error = "send takes 1 to 16 points, not " + std::to_string(options->points.size());
    return false;
  }
  return CheckCombination(*options, error);
}

}  // namespace

bool FeedsViewer(const ToolOptions& options) {
  return options.recordPath.empty() || options.feed;
}

const char* ToolUsage() {
  return "usage: orvalis-touch [--companion] [--wait-window S] [--gestures] [--screen WxH]\n"
         "                     [--class NAME] [--verbose] [--record FILE [--record-format F]\n"
         "                     [--feed]] [--min-rate HZ] [--root DIR] SOURCE\n"
         "       orvalis-touch --check [--json FILE] [--report DIR] [--min-rate HZ] [--root DIR]\n"
         "                     [--strict] [--skip NAME,...|--only NAME,...]\n"
         "                     [--thresholds FILE]\n"
         "                     [--screen WxH] SOURCE\n"
         "       orvalis-touch --describe SOURCE\n"
         "       orvalis-touch guide [--plan FILE] [--report DIR] [--json FILE]\n"
         "                     [--thresholds FILE] [--size-mm WxH] SOURCE\n"
         "                     (orvalis-touch guide --help for more)\n"
         "Writes raw touch frames into the message queue \"TouchInput\" of OrvalisView,\n"
         "one message of TouchPoints per frame, and checks the driver on the way: each\n"
         "check that fails is a warning when the source ends.\n"
         "\n"
         "sources:\n"
         "  --device PATH                    a live evdev touch device\n"
         "  --replay FILE [--desc FILE] [--device-index N] [--fast]\n"
         "                                   a recording, at its own pace or as fast as the\n"
         "                                   queue takes it: evemu (with its description, or\n"
         "                                   events only and --desc FILE the description) or\n"
         "                                   libinput record YAML, found from the content;\n"
         "                                   --device-index picks a device of a YAML file\n"
         "                                   (0-based; default its first touch screen)\n"
         "  --evemu FILE ...                 the same as --replay\n"
         "  --script FILE [--fast]           lines '[+MS] frame POINT...' and '[+MS] bytes N'\n"
         "  send POINT...                    one message of these points (1 to 16)\n"
         "  send --bytes N                   one message of N zero bytes (0 to 704)\n"
         "\n"
         "POINT is x=..,y=..,id=..,flags=..,mask=..,cx=..,cy=..,time=..,src=.. in TouchPoint\n"
         "units (quarter pixels); fields left out are 0; flags is a number or names joined\n"
         "with + (MV DN UP IR PR NC PN PM CL SM), e.g. flags=DN or flags=MV+PR.\n"
         "\n"
         "options:\n"
         "  --companion       hold \"OrvalisAutoData\" from the start (start this before\n"
         "                    OrvalisView), wait for its window, post 0x8000, wait until the\n"
         "                    event is set, then feed the source; hold the event until it ends\n"
         "  --wait-window S   how long --companion waits for the window and the event (10)\n"
         "  --gestures        also send every frame to OrvalisView's gesture engine\n"
         "  --screen WxH      the screen that device positions are scaled to (default:\n"
         "                    the running OrvalisView's, else 800x480)\n"
         "  --class NAME      OrvalisView's window class (OrvalisViewClass)\n"
         "  --verbose         say first which format a recording is in, and which devices\n"
         "                    of it were passed over\n"
         "  --record FILE     write the events the source gives to FILE (a live device\n"
         "                    until Ctrl-C), instead of sending them to OrvalisView\n"
         "  --record-format F evemu (the default, as evemu-record writes it) or yaml (as\n"
         "                    libinput record writes it)\n"
         "  --feed            with --record: send to OrvalisView as well\n"
         "  --check           read the source to its end (a live device: until Ctrl-C)\n"
         "                    without OrvalisView and print the driver checks as a table:\n"
         "                    each check's figure, threshold and verdict (pass, warn,\n"
         "                    fail, n/a); not a touch device or no events: exit 1\n"
         "  --json FILE       with --check: the checks as JSON in FILE (- for stdout, and\n"
         "                    then no table)\n"
         "  --report DIR      with --check: report.html (the checks, report intervals, each\n"
         "                    contact's path and sizes, failures marked), report.json and\n"
         "                    session.yml (the events read, for --replay) in DIR\n"
         "  --min-rate HZ     the lowest report rate of a moving finger that passes (60)\n"
         "  --strict          a check's warning fails it\n"
         "  --skip NAME,...   leave these checks out\n"
         "  --only NAME,...   run only these checks\n"
         "  --thresholds FILE name=value lines setting the checks' thresholds\n"
         "  --root DIR        check contact sizes against ContactsMin..ContactsMax of that\n"
         "                    device root's settings, at --screen\n"
         "  --describe        print the device as its description declares it: ids,\n"
         "                    properties, slots, axes and the size in millimetres\n"
         "  --help            this text\n"
         "  --version         the program's version\n"
         "\n"
         "Options that take a value accept --name=value as well as --name value.\n"
         "\n"
         "exit status: 0 success, 1 failure (also when OrvalisView read none of the\n"
         "messages), 2 wrong usage, 3 a driver check failed (--check), 130 interrupted\n"
         "(Ctrl-C: the contacts still down are lifted first)\n";
}

bool ParseToolOptions(const std::vector<std::string>& args, ToolOptions* options,
                      std::string* error) {
  *options = ToolOptions{};
  plat::ArgReader reader(args);
  while (reader.More()) {
    const std::string a = reader.Next();
    if (a == "send") {
      if (!SetSource(options, SourceKind::kSendPoints, error)) return false;
      return ParseSend(reader.Rest(), options, error);  // send takes the rest of the line
    }
    if (bool ToolOptions::*flag = FlagField(a)) {
      if (!reader.NoValue(error)) return false;
      options->*flag = true;
      if (options->help || options->version) return true;
      continue;
    }
    if (bool takesValue = false; IsCheckControl(a, &takesValue)) {
      std::string v;
      bool taken = false;
      if (!(takesValue ? reader.Value("check names or a file", &v, error)
                       : reader.NoValue(error)) ||
          !ParseCheckControl(a, v, &options->checkControls, &taken, error)) {
        return false;
      }
      continue;
    }
    const char* what = ValueNeeded(a);
    if (!what) {
      *error = "unknown argument \"" + a + "\"";
      return false;
    }
    std::string v;
    if (!reader.Value(what, &v, error)) return false;
    std::uint64_t n = 0;
    if (a == "--json") {
      if (!TakeNonEmpty(a, v, "file name (- for stdout)", &options->jsonPath, error)) return false;
    } else if (a == "--report") {
      if (!TakeNonEmpty(a, v, "folder name", &options->reportDir, error)) return false;
    } else if (a == "--root") {
      if (!TakeNonEmpty(a, v, "folder name", &options->rootDir, error)) return false;
    } else if (a == "--record") {
      if (!TakeNonEmpty(a, v, "file name", &options->recordPath, error)) return false;
    } else if (a == "--class") {
      if (!TakeNonEmpty(a, v, "class name", &options->className, error)) return false;
    } else if (a == "--min-rate") {
      if (!TakeNumber(a, v, 1, kMaxRateHz, "rate", " Hz", &n, error)) return false;
      options->minRateHz = static_cast<std::uint32_t>(n);
      options->checkControls.minRateGiven = true;
    } else if (a == "--device-index") {
      if (!TakeNumber(a, v, 0, kMaxDeviceIndex, "device number", "", &n, error)) return false;
      options->deviceIndex = static_cast<int>(n);
    } else if (a == "--wait-window") {
      if (!TakeNumber(a, v, 0, kMaxWaitS, "number of seconds", "", &n, error)) return false;
      options->waitWindowS = static_cast<std::uint32_t>(n);
    } else if (a == "--record-format") {
      if (v != "evemu" && v != "yaml") {
        *error = "--record-format: \"" + v + "\" is not evemu or yaml";
        return false;
      }
      options->recordFormat = v == "yaml" ? RecordFormat::kLibinputYaml : RecordFormat::kEvemu;
      options->recordFormatGiven = true;
    } else if (a == "--screen") {
      if (!ParseScreen(v, &options->screen)) {
        *error = "--screen: bad size \"" + v + "\" (WxH, for example 800x480)";
        return false;
      }
      options->screenGiven = true;
    } else if (a == "--desc") {
      options->descPath = v;
    } else {  // --device, --replay (--evemu), --script
      const SourceKind kind = a == "--device"   ? SourceKind::kDevice
                              : a == "--script" ? SourceKind::kScript
                                                : SourceKind::kReplay;
      if (!SetSource(options, kind, error)) return false;
      options->path = v;
    }
  }
  return CheckCombination(*options, error);
}

}  // namespace touchtool
