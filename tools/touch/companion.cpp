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

// The waits go in steps of this many ms, so that a signal ends them at once.
constexpr std::uint32_t kStepMs = 100;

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

namespace {

// Pings the window until it answers, `waitMs` pass or `stop` is set; the last reply.
plat::PortReply PingUntilThere(const std::string& className, std::uint32_t waitMs,
                               const std::atomic<bool>& stop) {
  plat::PortReply reply;
  const std::uint32_t start = plat::GetTickCount();
  for (;;) {
    const std::uint32_t spent = plat::GetTickCount() - start;
    const std::uint32_t step = std::min(kStepMs, waitMs - std::min(spent, waitMs));
    reply = plat::PortCall(className, plat::PortRequest::kPing, {}, step);
    const bool waiting =
        reply.status == plat::kErrorFileNotFound || reply.status == plat::kErrorBusy;
    if (reply.status == 0 || !waiting || stop.load(std::memory_order_relaxed) ||
        plat::GetTickCount() - start >= waitMs)
      return reply;
  }
}

// Waits for `event` until `waitMs` pass or `stop` is set: kWaitObject0 or kWaitTimeout.
std::uint32_t WaitUnlessStopped(plat::Handle event, std::uint32_t waitMs,
                                const std::atomic<bool>& stop) {
  const std::uint32_t start = plat::GetTickCount();
  std::uint32_t wait = plat::kWaitTimeout;
  while (wait == plat::kWaitTimeout && !stop.load(std::memory_order_relaxed)) {
    const std::uint32_t spent = plat::GetTickCount() - start;
    if (spent > waitMs) break;
    wait = plat::WaitForSingleObject(event, std::min(kStepMs, waitMs - spent));
  }
  return wait;
}

}  // namespace

bool Companion::Announce(const std::string& className, std::uint32_t waitS,
                         const std::atomic<bool>& stop, std::ostream* out, std::string* error) {
  const std::uint32_t waitMs = waitS * 1000;
  const auto stopped = [&stop, error] {
    if (stop.load(std::memory_order_relaxed)) error->clear();
    return stop.load(std::memory_order_relaxed);
  };
  plat::PortReply reply = PingUntilThere(className, waitMs, stop);
  if (stopped()) return false;
  if (reply.status == plat::kErrorFileNotFound) {
    *error =
        "no window of class \"" + className + "\" appeared within " + std::to_string(waitS) + " s";
    return false;
  }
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
  const std::uint32_t wait = WaitUnlessStopped(event_, waitMs, stop);
  if (stopped()) return false;
  if (wait != plat::kWaitObject0) {
    *error = "OrvalisView did not set " + EventText() + " within " + std::to_string(waitS) +
             " s (is it in companion mode? start orvalis-touch --companion first)";
    return false;
  }
  *out << "orvalis-touch: OrvalisView set " << EventText() << ": companion mode is on" << std::endl;
  return true;
}

}  // namespace touchtool
