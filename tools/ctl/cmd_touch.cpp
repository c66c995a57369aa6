// orvalis-ctl touch POINT…: one frame of contacts for the gesture engine. A POINT is
// written like orvalis-touch's ("x=…,y=…,id=…,flags=DN|MV|UP…,time=…") but x and y are
// screen pixels here.
#include <string>

#include "platform/gesture/engine/touch_frame_wire.h"
#include "tools/ctl/commands.h"
#include "tools/touch/touch_point_parse.h"

namespace ctl {

int CmdTouch(const std::string& cls, const std::vector<std::string>& args) {
  if (args.empty()) return CtlUsageError("touch", "expected at least one POINT");
  if (args.size() > plat::kMaxFrameContacts)
    return CtlUsageError(
        "touch", "at most " + std::to_string(plat::kMaxFrameContacts) + " contacts in one frame");
  plat::FrameContact contacts[plat::kMaxFrameContacts];
  for (std::size_t i = 0; i < args.size(); ++i) {
    TouchPoint point{};
    std::string error;
    if (!touchtool::ParseTouchPoint(args[i], &point, &error))
      return CtlUsageError("touch", "'" + args[i] + "': " + error);
    contacts[i] = {static_cast<std::int32_t>(point.dwID), point.x, point.y, point.dwFlags,
                   point.dwTime};
  }
  std::string range;
  if (!plat::FrameInRange(contacts, static_cast<std::uint32_t>(args.size()), &range))
    return CtlUsageError("touch", range);
  std::vector<std::uint8_t> payload =
      plat::EncodeTouchFrame(contacts, static_cast<std::uint32_t>(args.size()));
  return CtlReport("touch", CtlCall(cls, plat::PortRequest::kTouchFrame, payload));
}

}  // namespace ctl
