// The sources every subcommand chooses from, and the options that go with them.
#include <sys/stat.h>

#include "tools/touch/commands/subcommand.h"

namespace touchtool {

namespace {

constexpr std::uint64_t kMaxDeviceIndex = 1023;

bool SetSource(ToolOptions* options, SourceKind kind, const std::string& path, std::string* error) {
  if (options->source != SourceKind::kNone) {
    *error = "give one source only (--device, --replay, --script or send)";
    return false;
  }
  options->source = kind;
  options->path = path;
  return true;
}

template <SourceKind kKind>
bool SetSourceOption(const ToolOption&, ToolOptions* options, const std::string& value,
                     std::string* error) {
  return SetSource(options, kKind, value, error);
}

// A size given wins over the running view's.
bool SetScreen(const ToolOption& row, ToolOptions* options, const std::string& value,
               std::string* error) {
  if (!plat::SetSize<&ToolOptions::screen>(row, options, value, error)) return false;
  options->screenGiven = true;
  return true;
}

bool SetDeviceName(const ToolOption&, ToolOptions* options, const std::string& value,
                   std::string* error) {
  if (value.empty()) {
    *error = "--device-name: empty text";
    return false;
  }
  options->deviceName = value;
  return SetSource(options, SourceKind::kDevice, "", error);
}

bool SetDeviceIndex(const ToolOption& row, ToolOptions* options, const std::string& value,
                    std::string* error) {
  std::uint64_t n = 0;
  if (!plat::ParseRangedNumber(value, row.minimum, row.maximum, &n)) {
    *error = plat::BadNumber(row.name, row.what, value, row.minimum, row.maximum, row.unit);
    return false;
  }
  options->deviceIndex = static_cast<int>(n);
  return true;
}

constexpr ToolOption kSourceOptions[] = {
    {"--device", "PATH", "a file",
     "a live evdev touch device; auto: the only touch screen\n(see list)",
     SetSourceOption<SourceKind::kDevice>},
    {"--device-name", "TEXT", "a text", "the live touch device whose name holds TEXT",
     SetDeviceName},
    {"--replay", "FILE", "a file",
     "a recording, at its own pace: evemu (with its\n"
     "description, or events only and --desc FILE the\n"
     "description) or libinput record YAML, found from\n"
     "the content",
     SetSourceOption<SourceKind::kReplay>},
    {"--evemu", "FILE", "a file", nullptr, SetSourceOption<SourceKind::kReplay>},
    {"--script", "FILE", "a file", "lines '[+MS] frame POINT...' and '[+MS] bytes N'",
     SetSourceOption<SourceKind::kScript>},
    {"--desc", "FILE", "a file", "with --replay: the description of an events file",
     plat::SetText<&ToolOptions::descPath>},
    {"--device-index", "N", "a device number",
     "with --replay: the device of a YAML file\n(0-based; default its first touch screen)",
     SetDeviceIndex, false, 0, kMaxDeviceIndex},
    {"--fast", nullptr, nullptr, "with --replay or --script: as fast as the queue takes it",
     plat::SetTrue<&ToolOptions::fast>},
    {"--screen", "WxH", "WxH",
     "the screen that device positions are scaled to (default:\n"
     "the running OrvalisView's, else 800x480)",
     SetScreen},
    {"--verbose", nullptr, nullptr,
     "say first which format a recording is in and which\n"
     "of its devices were passed over; a device's name",
     plat::SetTrue<&ToolOptions::verbose>},
};

// "--device, --replay or --script" for the kinds `mask` takes.
std::string SourceList(unsigned mask) {
  std::vector<const char*> names;
  if (mask & kTakesDevice) names.push_back("--device");
  if (mask & kTakesReplay) names.push_back("--replay");
  if (mask & kTakesScript) names.push_back("--script");
  if (mask & kTakesSend) names.push_back("send");
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

unsigned MaskOf(SourceKind kind) {
  switch (kind) {
    case SourceKind::kDevice:
      return kTakesDevice;
    case SourceKind::kReplay:
      return kTakesReplay;
    case SourceKind::kScript:
      return kTakesScript;
    case SourceKind::kSendPoints:
    case SourceKind::kSendBytes:
      return kTakesSend;
    case SourceKind::kNone:
      break;
  }
  return kTakesNone;
}

}  // namespace

OptionTable SourceOptions() {
  return kSourceOptions;
}

bool CheckSource(const Subcommand& command, const ToolOptions& options, std::string* error) {
  if (command.sources & kTakesNone) {
    if (options.source == SourceKind::kNone) return true;
    *error = std::string(command.name) + " takes no source";
    return false;
  }
  if (options.source == SourceKind::kNone) {
    *error = "no source given (" + SourceList(command.sources) + ")";
    return false;
  }
  if (!(command.sources & MaskOf(options.source))) {
    *error = std::string(command.name) + " takes " + SourceList(command.sources);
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
  return true;
}

bool TakeSourceFile(const std::string& arg, ToolOptions* options, std::string* error) {
  struct stat st {};
  const bool device = ::stat(arg.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
  return SetSource(options, device ? SourceKind::kDevice : SourceKind::kReplay, arg, error);
}

}  // namespace touchtool
