#include "tools/touch/companion.h"

#include <algorithm>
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

constexpr std::uint32_t kStepMs = 100;  // how often the waits look at the stop request

std::string ReplyText(const plat::PortReply& reply) {
  return reply.text.empty() ? plat::ErrorText(reply.status) : reply.text;
}

}  // namespace

Companion::~Companion() {
  if (event_ != plat::kNoHandle) plat::CloseHandle(event_);
}

bool Companion::Hold(std::string* error) {
  event_ = plat::CreateEvent(kCompanionEventNameW.text, false, false);
  if (event_ == plat::kNoHandle) {
    *error = "cannot create the event " + EventText() + ": error " +
             std::to_string(plat::GetLastError());
    return false;
  }
  if (plat::GetLastError() == plat::kErrorAlreadyExists) {
    // Two companions would both wait for the one OrvalisView that sets it.
    plat::CloseHandle(event_);
    event_ = plat::kNoHandle;
    *error = "another companion holds " + EventText();
    return false;
  }
  return true;
}

bool Companion::Announce(const std::string& className, std::uint32_t waitS,
                         const std::atomic<bool>& stop, std::ostream* out, std::string* error) {
  const std::uint32_t waitMs = waitS * 1000;
  const auto stopped = [&stop] { return stop.load(std::memory_order_relaxed); };
  // Both waits go in short steps, so that a signal ends them at once.
  plat::PortReply reply;
  const std::uint32_t start = plat::GetTickCount();
  for (;;) {
    const std::uint32_t spent = plat::GetTickCount() - start;
    const std::uint32_t step = std::min(kStepMs, waitMs - std::min(spent, waitMs));
    reply = plat::PortCall(className, plat::PortRequest::kPing, {}, step);
    if (stopped()) {
      error->clear();
      return false;
    }
    const bool waiting =
        reply.status == plat::kErrorFileNotFound || reply.status == plat::kErrorBusy;
    if (reply.status == 0 || !waiting || plat::GetTickCount() - start >= waitMs) break;
  }
  if (reply.status == plat::kErrorFileNotFound) {
    *error =
        "no window of class \"" + className + "\" appeared within " + std::to_string(waitS) + " s";
    return false;
  }
  if (reply.status != 0) {
    *error = "no window of class " + className + " within " + std::to_string(waitS) +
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
  const std::uint32_t posted = plat::GetTickCount();
  std::uint32_t wait = plat::kWaitTimeout;
  while (wait == plat::kWaitTimeout && !stopped()) {
    const std::uint32_t spent = plat::GetTickCount() - posted;
    if (spent > waitMs) break;
    wait = plat::WaitForSingleObject(event_, std::min(kStepMs, waitMs - spent));
  }
  if (stopped()) {
    error->clear();
    return false;
  }
  if (wait != plat::kWaitObject0) {
    *error = "OrvalisView did not set " + EventText() + " within " + std::to_string(waitS) +
             " s (is it in companion mode? start orvalis-touch --companion first)";
    return false;
  }
  *out << "orvalis-touch: OrvalisView set " << EventText() << ": companion mode is on" << std::endl;
  return true;
}

}  // namespace touchtool
