#include "tools/touch/gesture_forward.h"

#include "platform/port/port.h"

namespace touchtool {

namespace {

void PutU32(std::vector<std::uint8_t>* out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<std::uint8_t>(v >> shift));
}

}  // namespace

void BuildTouchFramePayload(const TouchPoint* points, std::uint32_t count,
                            std::vector<std::uint8_t>* payload) {
  payload->clear();
  PutU32(payload, count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const TouchPoint& p = points[i];
    PutU32(payload, p.dwID);
    PutU32(payload, static_cast<std::uint32_t>(p.x / 4));
    PutU32(payload, static_cast<std::uint32_t>(p.y / 4));
    PutU32(payload, p.dwFlags);
    PutU32(payload, p.dwTime);
  }
}

bool ForwardTouchFrame(const std::string& className, const TouchPoint* points, std::uint32_t count,
                       std::vector<std::uint8_t>* scratch, std::string* error) {
  BuildTouchFramePayload(points, count, scratch);
  const plat::PortReply reply = plat::PortCall(className, plat::PortRequest::kTouchFrame, *scratch);
  if (reply.status != 0) {
    *error = "gesture frame to " + className + ": " +
             (reply.text.empty() ? "error " + std::to_string(reply.status) : reply.text);
    return false;
  }
  return true;
}

}  // namespace touchtool
