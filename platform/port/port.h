// The message port: how another process of the same user reaches this program's
// windows. Each process with windows listens on a SEQPACKET socket in the namespace
// directory (ports/<pid>.sock); a class is found through classes/<Name>.lock, whose
// owner holds an exclusive lock for its whole life and writes its pid there. A peer of
// another user is refused (SO_PEERCRED). Every request gets exactly one reply.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/types.h"

namespace plat {

// Request types. Payloads are little-endian.
enum class PortRequest : std::uint16_t {
  kPing = 1,       // → reply ok
  kPost = 2,       // u32 message, u64 wParam, i64 lParam → posted to the class's main window
  kSnapshot = 3,   // u8 clientOnly, path (UTF-8) → PNG written by the server
  kGetText = 4,    // i32 child id → UTF-8 text of that child of the main window
  kGesture = 5,    // a GestureRecord (48 bytes) → delivered to the main window
  kTouchFrame = 6, // u32 count, then per contact i32 id, i32 x, i32 y, u32 flags, u32 time
                   // (screen pixels) → one frame for the gesture engine
};

struct PortReply {
  std::int32_t status = 0;  // 0 ok, else an error code of error.h
  std::string text;         // a message for the user, or the requested text
};

// Server side, in the program: listens, publishes `className` and serves requests on
// the GUI thread through the message loop. `mainWindow` is the window that posts,
// gestures and text requests address. False with a reason when it cannot listen.
bool StartMessagePort(const char16_t* className, Hwnd mainWindow, std::string* error);
void StopMessagePort();

// Handlers for request types that other families serve (gestures, touch frames).
using PortHandler = PortReply (*)(Hwnd mainWindow, const std::uint8_t* payload, std::size_t size);
void SetPortHandler(PortRequest type, PortHandler handler);

// Client side, for the tools. Finds the class's owner (waiting up to `waitMs` for it to
// appear), sends one request and waits for its reply. status kErrorFileNotFound with a
// clear text when no window of the class runs.
PortReply PortCall(const std::string& className, PortRequest type,
                   const std::vector<std::uint8_t>& payload, std::uint32_t waitMs = 0);
bool PortClassRunning(const std::string& className);

}  // namespace plat
