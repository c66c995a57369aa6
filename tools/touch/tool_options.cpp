#include "tools/touch/tool_options.h"

#include "tools/touch/number_parse.h"

namespace touchtool {

namespace {

constexpr std::int64_t kMaxWaitS = 3600;
constexpr std::int64_t kMaxScreenSide = 65535;

bool ParseScreen(const std::string& text, ScreenSize* screen) {
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return false;
  std::int64_t w, h;
  if (!ParseNumber(std::string_view(text).substr(0, x), 1, kMaxScreenSide, &w) ||
      !ParseNumber(std::string_view(text).substr(x + 1), 1, kMaxScreenSide, &h)) {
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
         "\n"
         "exit status: 0 success, 1 failure, 2 wrong usage\n";
}

bool ParseToolOptions(const std::vector<std::string>& args, ToolOptions* options,
                      std::string* error) {
  *options = ToolOptions{};
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    auto value = [&](const char* what) -> const std::string* {
      if (!hasValue) {
        *error = a + " needs " + what;
        return nullptr;
      }
      return &args[++i];
    };
    if (a == "--help" || a == "-h") {
      options->help = true;
      return true;
    } else if (a == "--companion") {
      options->companion = true;
    } else if (a == "--gestures") {
      options->gestures = true;
    } else if (a == "--fast") {
      options->fast = true;
    } else if (a == "--wait-window") {
      const std::string* v = value("a number of seconds");
      std::int64_t s;
      if (!v) return false;
      if (!ParseNumber(*v, 0, kMaxWaitS, &s)) {
        *error = "--wait-window: bad number of seconds \"" + *v + "\" (0 to 3600)";
        return false;
      }
      options->waitWindowS = static_cast<std::uint32_t>(s);
    } else if (a == "--screen") {
      const std::string* v = value("WxH");
      if (!v) return false;
      if (!ParseScreen(*v, &options->screen)) {
        *error = "--screen: bad size \"" + *v + "\" (WxH, for example 800x480)";
        return false;
      }
    } else if (a == "--class") {
      const std::string* v = value("a class name");
      if (!v) return false;
      if (v->empty()) {
        *error = "--class: empty class name";
        return false;
      }
      options->className = *v;
    } else if (a == "--desc") {
      const std::string* v = value("a file");
      if (!v) return false;
      options->descPath = *v;
    } else if (a == "--device" || a == "--evemu" || a == "--script") {
      const std::string* v = value("a file");
      if (!v) return false;
      const SourceKind kind = a == "--device"  ? SourceKind::kDevice
                              : a == "--evemu" ? SourceKind::kEvemu
                                               : SourceKind::kScript;
      if (!SetSource(options, kind, error)) return false;
      options->path = *v;
    } else if (a == "send") {
      if (i + 1 < args.size() && args[i + 1] == "--bytes") {
        if (!SetSource(options, SourceKind::kSendBytes, error)) return false;
        std::int64_t n;
        if (i + 3 != args.size() || !ParseNumber(args[i + 2], 0, kTouchMessageMax, &n)) {
          *error = "send --bytes takes one size from 0 to 704";
          return false;
        }
        options->bytes = static_cast<std::uint32_t>(n);
      } else {
        if (!SetSource(options, SourceKind::kSendPoints, error)) return false;
        options->points.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
        if (options->points.empty() || options->points.size() > kMaxTouchPoints) {
          *error = "send takes 1 to 16 points, not " + std::to_string(options->points.size());
          return false;
        }
      }
      break;  // send takes the rest of the line
    } else {
      *error = "unknown argument \"" + a + "\"";
      return false;
    }
  }
  if (options->source == SourceKind::kNone) {
    *error = "no source given (--device, --evemu, --script or send)";
    return false;
  }
  if (!options->descPath.empty() && options->source != SourceKind::kEvemu) {
    *error = "--desc goes with --evemu";
    return false;
  }
  if (options->fast && options->source != SourceKind::kEvemu &&
      options->source != SourceKind::kScript) {
    *error = "--fast goes with --evemu or --script";
    return false;
  }
  return true;
}

}  // namespace touchtool
