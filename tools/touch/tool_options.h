// The command line of orvalis-touch.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "protocol/orvalis_protocol.h"
#include "tools/touch/screen_size.h"

namespace touchtool {

enum class SourceKind { kNone, kDevice, kEvemu, kScript, kSendPoints, kSendBytes };

struct ToolOptions {
  bool help = false;
  bool version = false;
  bool companion = false;
  std::uint32_t waitWindowS = 10;
  bool gestures = false;
  ScreenSize screen;
  std::string className = kWindowClassName;
  SourceKind source = SourceKind::kNone;
  std::string path;      // --device, --evemu, --script
  std::string descPath;  // --desc
  bool fast = false;
  std::vector<std::string> points;  // send POINT…
  std::uint32_t bytes = 0;          // send --bytes N
};

// False with a reason for wrong usage (exit code 2).
bool ParseToolOptions(const std::vector<std::string>& args, ToolOptions* options,
                      std::string* error);
const char* ToolUsage();

}  // namespace touchtool
