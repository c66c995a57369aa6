// Handlers for the requests the message port answers itself. They run on the GUI thread,
// called by the server for each request of their type.
#include "platform/port/port_requests.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/base/debug.h"
#include "platform/base/error.h"
#include "platform/base/metrics.h"
#include "platform/base/text.h"
#include "platform/port/port.h"
#include "platform/port/port_frame.h"
#include "platform/window/window.h"
#include "platform/window/window_system.h"

namespace plat::port {

namespace {

constexpr std::size_t kNotedMessages = 64;
constexpr std::size_t kTextStart = 1024;
// Growth limit of the text buffer, in UTF-16 units; a longer text is returned cut.
constexpr std::size_t kTextMax = 1 << 20;

// Refused messages already reported, so that a peer repeating one does not flood the log.
std::array<std::uint32_t, kNotedMessages> g_noted{};
std::size_t g_notedCount = 0;
std::u16string g_wideText;  // GetWindowText's buffer, grown when a text fills it

PortReply Fail(std::uint32_t code, std::string text) {
  return PortReply{static_cast<std::int32_t>(code), std::move(text)};
}

void NoteRefusedMessage(std::uint32_t message) {
  for (std::size_t i = 0; i < g_notedCount; ++i) {
    if (g_noted[i] == message) return;
  }
  // Once 64 different messages are noted, further new ones go unlogged; ServePost refuses them all
  // the same.
  if (g_notedCount == kNotedMessages) return;
  g_noted[g_notedCount++] = message;
  char line[128];
  std::snprintf(line, sizeof line,
                "message port: refused message 0x%04X from another process (accepted: 0x0010 "
                "and 0x8000-0xBFFF)\n",
                message);
  DebugOutputUtf8(line);
}

// Ok, and what the window has handled of this connection's gestures, and in what time.
PortReply ServePing(Hwnd, const std::uint8_t*, std::size_t size) {
  if (size != 0) return Fail(kErrorInvalidData, "malformed ping: payload must be empty");
  std::uint64_t handled = 0, spanUs = 0;
  // Without figures to report the ping still succeeds, with status 0 and an empty text.
  if (!ServingConnectionHandled(&handled, &spanUs)) return PortReply{};
  return PortReply{0, "handled=" + std::to_string(handled) + " us=" + std::to_string(spanUs)};
}

PortReply ServePost(Hwnd mainWindow, const std::uint8_t* payload, std::size_t size) {
  PostPayload post;
  if (!DecodePost(payload, size, &post)) {
    return Fail(kErrorInvalidData, "malformed post: payload must be 20 bytes");
  }
  // Tested before anything is posted, so a refused message never reaches the window's queue.
  if (!IsAcceptedFromOutside(post.message)) {
    NoteRefusedMessage(post.message);
    return Fail(kErrorAccessDenied,
                "message not accepted from outside (only 0x0010 and 0x8000-0xBFFF)");
  }
  // Status 0 tells the peer that the message was posted, not that the window has handled it; this
  // handler does not wait for that.
  if (!PostMessage(mainWindow, post.message, static_cast<WParam>(post.wParam),
                   static_cast<LParam>(post.lParam))) {
    return Fail(kErrorInvalidHandle, "the main window is gone");
  }
  return PortReply{};
}

PortReply ServeSnapshot(Hwnd mainWindow, const std::uint8_t* payload, std::size_t size) {
  SnapshotPayload snapshot;
  // Success guarantees a path of at least one byte, which the call to `front()` below depends on.
  if (!DecodeSnapshot(payload, size, &snapshot)) {
    return Fail(kErrorInvalidData, "malformed snapshot request");
  }
  // The server's working directory means nothing to the caller.
  if (snapshot.path.front() != '/') {
    return Fail(kErrorInvalidParameter, "snapshot path must be absolute");
  }
  // The decoded path is an unterminated view into the request, so the writers get a string of
  // their own.
  const std::string path(snapshot.path);
  std::string why;
  // WriteClientPng captures from the main window; WriteScreenPng is given no window at all.
  const bool ok =
      snapshot.clientOnly ? WriteClientPng(mainWindow, path, &why) : WriteScreenPng(path, &why);
  if (!ok) {
    // Makes sure that a failure carries a text even when the writer gave no reason.
    if (why.empty()) why = path + ": cannot write the snapshot";
    return Fail(kErrorGeneric, std::move(why));
  }
  return PortReply{};
}

PortReply ServeGetText(Hwnd mainWindow, const std::uint8_t* payload, std::size_t size) {
  std::int32_t id = 0;
  if (!DecodeGetText(payload, size, &id)) {
    return Fail(kErrorInvalidData, "malformed text request: payload must be 4 bytes");
  }
  const Hwnd child = GetDlgItem(mainWindow, id);
  if (child == kNoHandle) {
    return Fail(kErrorFileNotFound,
                "no child window " + std::to_string(id) + " in the main window");
  }
  int length = 0;
  // A result that fills the buffer may have been cut, so the buffer doubles and the text is read
  // again. At 1024 units, a length of 1022 ends the loop, while 1023 leads to a second try with
  // 2048. At kTextMax the loop ends with whatever fitted.
  for (;;) {
    length = GetWindowText(child, g_wideText.data(), static_cast<int>(g_wideText.size()));
    // A negative length would become a huge size in the casts below; it is treated as an empty
    // text.
    if (length < 0) length = 0;
    if (static_cast<std::size_t>(length) + 1 < g_wideText.size() || g_wideText.size() >= kTextMax) {
      break;
    }
    g_wideText.assign(g_wideText.size() * 2, u'\0');  // filled: it may be longer
  }
  // The explicit length keeps the unused rest of the buffer out of the reply. The buffer stays
  // grown for later requests.
  return PortReply{
      0, ToUtf8(std::u16string_view(g_wideText.data(), static_cast<std::size_t>(length)))};
}

// The screen's size, so that a tool scales device positions to the whole of it.
PortReply ServeScreenSize(Hwnd, const std::uint8_t*, std::size_t size) {
  if (size != 0)
    return Fail(kErrorInvalidData, "malformed screen size request: payload must be empty");
  return PortReply{0, std::to_string(GetSystemMetric(kMetricScreenWidth)) + "x" +
                          std::to_string(GetSystemMetric(kMetricScreenHeight))};
}

}  // namespace

void InstallBuiltinRequests() {
  g_notedCount = 0;
  g_wideText.assign(kTextStart, u'\0');
  SetPortHandler(PortRequest::kPing, &ServePing);
  SetPortHandler(PortRequest::kPost, &ServePost);
  SetPortHandler(PortRequest::kSnapshot, &ServeSnapshot);
  SetPortHandler(PortRequest::kGetText, &ServeGetText);
  SetPortHandler(PortRequest::kScreenSize, &ServeScreenSize);
}

}  // namespace plat::port
