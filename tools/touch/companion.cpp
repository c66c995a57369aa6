#include "tools/touch/companion.h"

#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/error.h"
#include "platform/kernel/kernel.h"
#include "platform/port/port.h"
#include "tools/touch/touch_tool.h"

namespace touchtool {

namespace {

constexpr char16_t kCompanionEventName[] = u"OrvalisAutoData";
constexpr std::uint32_t WM_APP_COMPANION = 0x8000;

void PutLe(std::vector<std::uint8_t>* out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::string ReplyText(const plat::PortReply& reply) {
  return reply.text.empty() ? "error " + std::to_string(reply.status) : reply.text;
}

}  // namespace

Companion::~Companion() {
  if (event_ != plat::kNoHandle) plat::CloseHandle(event_);
}

bool Companion::Hold(std::ostream* err, std::string* error) {
  event_ = plat::CreateEvent(kCompanionEventName, false, false);
  if (event_ == plat::kNoHandle) {
    *error = "cannot create the event \"OrvalisAutoData\": error " +
             std::to_string(plat::GetLastError());
    return false;
  }
  if (plat::GetLastError() == plat::kErrorAlreadyExists) {
    *err << plat::WarningLine(kProgram,
                              "\"OrvalisAutoData\" already existed (another companion holds it)");
  }
  return true;
}

bool Companion::Announce(const std::string& className, std::uint32_t waitS, std::ostream* out,
                         std::string* error) {
  const std::uint32_t waitMs = waitS * 1000;
  plat::PortReply reply = plat::PortCall(className, plat::PortRequest::kPing, {}, waitMs);
  if (reply.status != 0) {
    *error = "no window of class " + className + " within " + std::to_string(waitS) +
             " s: " + ReplyText(reply);
    return false;
  }
  std::vector<std::uint8_t> post;
  PutLe(&post, WM_APP_COMPANION, 4);
  PutLe(&post, 0, 8);  // wParam
  PutLe(&post, 0, 8);  // lParam
  reply = plat::PortCall(className, plat::PortRequest::kPost, post);
  if (reply.status != 0) {
    *error = "posting 0x8000 to " + className + ": " + ReplyText(reply);
    return false;
  }
  if (plat::WaitForSingleObject(event_, waitMs) != plat::kWaitObject0) {
    *error = "OrvalisView did not set \"OrvalisAutoData\" within " + std::to_string(waitS) +
             " s (is it in companion mode? start orvalis-touch --companion first)";
    return false;
  }
  *out << "orvalis-touch: OrvalisView set \"OrvalisAutoData\": companion mode is on" << std::endl;
  return true;
}

}  // namespace touchtool
