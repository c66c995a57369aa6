// orvalis-touch send: one message from the command line, points or zero bytes, through
// the feed pipeline.
#include "platform/base/number_text.h"
#include "tools/touch/commands/subcommand.h"

namespace touchtool {

std::span<const OptionTable> SendTables() {
  return FeedTables();
}

bool TakeSendArguments(const std::vector<std::string>& rest, ToolOptions* options,
                       std::string* error) {
  if (options->source != SourceKind::kNone) {
    *error = "give one source only (--device, --replay, --script or send)";
    return false;
  }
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
    return true;
  }
  options->source = SourceKind::kSendPoints;
  options->points = rest;
  if (options->points.empty() || options->points.size() > kMaxTouchPoints) {
    *error = "send takes 1 to 16 points, not " + std::to_string(options->points.size());
    return false;
  }
  return true;
}

}  // namespace touchtool
