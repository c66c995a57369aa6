#include "tools/touch/gesture_forward.h"

#include <vector>

#include "platform/base/error.h"
#include "platform/gesture/engine/touch_frame_wire.h"

namespace touchtool {

bool ForwardTouchFrame(plat::PortConnection* connection, const std::string& className,
                       const TouchPoint* points, std::uint32_t count, std::uint32_t touchSequence,
                       std::string* error, std::string* ended) {
  plat::FrameContact contacts[kMaxTouchPoints];
  if (count > kMaxTouchPoints) count = kMaxTouchPoints;
  for (std::uint32_t i = 0; i < count; ++i) {
    const TouchPoint& p = points[i];
    contacts[i] = {static_cast<std::int32_t>(p.dwID), p.x / 4, p.y / 4, p.dwFlags, p.dwTime};
  }
  plat::PortReply reply;
  if (!connection->IsOpen() || connection->ClassName() != className)
    reply = connection->Open(className);
  if (reply.status == 0) {
    const std::vector<std::uint8_t> payload =
        plat::EncodeTouchFrame(contacts, count, touchSequence);
    reply = connection->Call(plat::PortRequest::kTouchFrame, payload.data(), payload.size());
  }
  if (reply.status == static_cast<std::int32_t>(plat::kErrorOperationAborted)) {
    if (ended != nullptr) *ended = "gesture frame to " + className + ": " + reply.text;
    return true;
  }
  if (reply.status != 0) {
    *error = "gesture frame to " + className + ": " +
             (reply.text.empty() ? plat::ErrorText(reply.status) : reply.text);
    return false;
  }
  return true;
}

}  // namespace touchtool
