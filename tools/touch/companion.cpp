#include "tools/touch/companion.h"

#include <cstdio>
#include <vector>

#include "platform/base/byte_order.h"
#include "platform/base/command_line.h"
#include "platform/base/error.h"
#include "platform/kernel/kernel.h"
#include "platform/port/port.h"
#include "protocol/orvalis_protocol.h"
#include "tools/touch/touch_tool.h"

namespace touchtool {

namespace {

// The companion message as messages show it: 0x8000.
std::string MessageText() {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(kCompanionMessage));
  return text;
}

// The event's name as messages quote it.
std::string EventText() {
  return "\"" + std::string(kCompanionEventName) + "\"";
}

std::string ReplyText(const plat::PortReply& reply) {
  return reply.text.empty() ? plat::ErrorText(reply.status) : reply.text;
}

}  // namespace

Companion::~Companion() {
  if (event_ != plat::kNoHandle) plat::CloseHandle(event_);
}

bool Companion::Hold(std::ostream* err, std::string* error) {
  event_ = plat::CreateEvent(kCompanionEventNameW.text, false, false);
  if (event_ == plat::kNoHandle) {
    *error = "cannot create the event " + EventText() + ": error " +
             std::to_string(plat::GetLastError());
    return false;
  }
  if (plat::GetLastError() == plat::kErrorAlreadyExists) {
    *err << plat::WarningLine(kProgram,
                              EventText() + " already existed (another companion holds it)");
  }
  return true;
}

bool Companion::Announce(const std::string& className, std::uint32_t waitS, std::ostream* out,
                         std::string* error) {
  const std::uint32_t waitMs = waitS * 1000;
  plat::PortReply reply = plat::PortCall(className, plat::PortRequest::kPing, {}, waitMs);
  if (reply.status != 0) {
    // The port's text already says which class did not come within how long.
    *error = reply.status == static_cast<std::int32_t>(plat::kErrorFileNotFound)
                 ? ReplyText(reply)
                 : "no window of class " + className + " within " + std::to_string(waitS) +
                       " s: " + ReplyText(reply);
    return false;
  }
  std::vector<std::uint8_t> post;
  plat::AppendU32(&post, kCompanionMessage);
  plat::AppendU64(&post, 0);  // wParam
  plat::AppendU64(&post, 0);  // lParam
  reply = plat::PortCall(className, plat::PortRequest::kPost, post);
  if (reply.status != 0) {
    *error = "posting " + MessageText() + " to " + className + ": " + ReplyText(reply);
    return false;
  }
  if (plat::WaitForSingleObject(event_, waitMs) != plat::kWaitObject0) {
    *error = "OrvalisView did not set " + EventText() + " within " + std::to_string(waitS) +
             " s (is it in companion mode? start orvalis-touch --companion first)";
    return false;
  }
  *out << "orvalis-touch: OrvalisView set " << EventText() << ": companion mode is on" << std::endl;
  return true;
}

}  // namespace touchtool
