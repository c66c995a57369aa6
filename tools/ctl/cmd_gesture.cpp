// orvalis-ctl gesture.
#include <cstdint>

#include "platform/gesture/gesture_wire.h"
#include "tools/ctl/commands.h"
#include "tools/ctl/gesture_args.h"

namespace ctl {

// Turns the arguments into one gesture record, encodes it into a buffer of exactly
// kGestureRecordBytes and sends it to the window; a parse error returns kCtlUsage before anything
// is sent.
int CmdGesture(const std::string& cls, const std::vector<std::string>& args) {
  plat::GestureRecord record{};
  std::string error;
  if (!ParseGestureArgs(args, &record, &error)) return CtlUsageError("gesture", error);
  std::vector<std::uint8_t> payload(plat::kGestureRecordBytes);
  plat::EncodeGestureRecord(record, payload.data());
  return CtlReport("gesture", CtlCall(cls, plat::PortRequest::kGesture, payload));
}

}  // namespace ctl
