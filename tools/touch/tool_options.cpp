#include "tools/touch/tool_options.h"

#include <string>

#include "platform/base/command_line.h"
#include "platform/base/number_text.h"

namespace touchtool {

namespace {

constexpr std::uint64_t kMaxWaitS = 3600;
constexpr std::uint64_t kMaxScreenSide = 65535;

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
    *error = "give one source only (--device, --evemu, --script or send)";
    return false;
  }
  options->source = kind;
  return true;
}

// What the options say together.
bool CheckCombination(const ToolOptions& options, std::string* error) {
  if (options.source == SourceKind::kNone) {
    *error = "no source given (--device, --evemu, --script or send)";
    return false;
  }
  if (!options.descPath.empty() && options.source != SourceKind::kEvemu) {
    *error = "--desc goes with --evemu";
    return false;
  }
  if (options.fast && options.source != SourceKind::kEvemu &&
      options.source != SourceKind::kScript) {
    *error = "--fast goes with --evemu or --script";
    return false;
  }
  return true;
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
    {"--script", "a file"},
};

const char* ValueNeeded(const std::string& option) {
  for (const ValueOption& o : kValueOptions)
    if (option == o.name) return o.what;
  return nullptr;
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

const char* ToolUsage() {
  return "usage: orvalis-touch [--companion] [--wait-window S] [--gestures] [--screen WxH]\n"
         "                     [--class NAME] SOURCE\n"
         "Writes raw touch frames into the message queue \"TouchInput\" of OrvalisView,\n"
         "one message of TouchPoints per frame.\n"
         "\n"
         "sources:\n"
         "  --device PATH                    a live evdev touch device\n"
         "  --evemu FILE [--desc FILE] [--fast]\n"
         "                                   an evemu recording, at its own pace or as fast\n"
         "                                   as the queue takes it; --desc gives the device\n"
         "                                   description when FILE holds only events\n"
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
         "  --screen WxH      the screen that device positions are scaled to (800x480)\n"
         "  --class NAME      OrvalisView's window class (OrvalisViewClass)\n"
         "  --help            this text\n"
         "  --version         the program's version\n"
         "\n"
         "Options that take a value accept --name=value as well as --name value.\n"
         "\n"
         "exit status: 0 success, 1 failure (also when OrvalisView read none of the\n"
         "messages), 2 wrong usage, 130 interrupted (Ctrl-C: the contacts still down are\n"
         "lifted first)\n";
}

bool ParseToolOptions(const std::vector<std::string>& args, ToolOptions* options,
                      std::string* error) {
  *options = ToolOptions{};
  plat::ArgReader reader(args);
  while (reader.More()) {
    const std::string a = reader.Next();
    const char* what = ValueNeeded(a);
    const bool flag = a == "--help" || a == "-h" || a == "--version" || a == "--companion" ||
                      a == "--gestures" || a == "--fast";
    if (a == "send") {
      if (!SetSource(options, SourceKind::kSendPoints, error)) return false;
      return ParseSend(reader.Rest(), options, error);  // send takes the rest of the line
    }
    if (!what && !flag) {
      *error = "unknown argument \"" + a + "\"";
      return false;
    }
    std::string v;
    if (what ? !reader.Value(what, &v, error) : !reader.NoValue(error)) return false;
    if (a == "--help" || a == "-h") {
      options->help = true;
      return true;
    } else if (a == "--version") {
      options->version = true;
      return true;
    } else if (a == "--companion") {
      options->companion = true;
    } else if (a == "--gestures") {
      options->gestures = true;
    } else if (a == "--fast") {
      options->fast = true;
    } else if (a == "--wait-window") {
      std::uint64_t s;
      if (!plat::ParseUnsignedNumber(v, kMaxWaitS, &s)) {
        *error = "--wait-window: bad number of seconds \"" + v + "\" (0 to 3600)";
        return false;
      }
      options->waitWindowS = static_cast<std::uint32_t>(s);
    } else if (a == "--screen") {
      if (!ParseScreen(v, &options->screen)) {
        *error = "--screen: bad size \"" + v + "\" (WxH, for example 800x480)";
        return false;
      }
    } else if (a == "--class") {
      if (v.empty()) {
        *error = "--class: empty class name";
        return false;
      }
      options->className = v;
    } else if (a == "--desc") {
      options->descPath = v;
    } else {  // --device, --evemu, --script
      const SourceKind kind = a == "--device"  ? SourceKind::kDevice
                              : a == "--evemu" ? SourceKind::kEvemu
                                               : SourceKind::kScript;
      if (!SetSource(options, kind, error)) return false;
      options->path = v;
    }
  }
  return CheckCombination(*options, error);
}

}  // namespace touchtool
