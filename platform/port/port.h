// The message port: how another process of the same user reaches this program's
// windows. Each process with windows listens on a SEQPACKET socket in the namespace
// directory (ports/<pid>.sock); a class is found through classes/<Name>.lock, whose
// owner holds an exclusive lock for its whole life and writes its pid there. A peer of
// another user is refused (SO_PEERCRED). Every request gets exactly one reply.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"

namespace plat {

// Request types. Payloads are little-endian.
enum class PortRequest : std::uint16_t {
  kPing = 1,         // → reply ok, with the text "handled=N us=T": the requests of this
                     // connection whose reply waited for the window (gestures) and that it
                     // handled, by the time of the ping, and the microseconds from the
                     // first of them being read to the last being handled
  kPost = 2,         // u32 message, u64 wParam, i64 lParam → posted to the class's main window
  kSnapshot = 3,     // u8 clientOnly, path (UTF-8) → PNG written by the server
  kGetText = 4,      // i32 child id → UTF-8 text of that child of the main window
  kGesture = 5,      // a GestureRecord (48 bytes) → delivered to the main window, answered
                     // once the window has handled it
  kTouchFrame = 6,   // u32 count, then per contact i32 id, i32 x, i32 y, u32 flags, u32 time
                     // (screen pixels) → one frame for the gesture engine
  kScreenSize = 7,   // no payload → the text "WxH", the screen's size in pixels
  kGuidePrompt = 8,  // a guide step's prompt (port_guide_prompt.h) → drawn over the contacts
};
// The highest request type: the frame check and the server's handler table both take
// their range from it, so a new request is added here and in the enum only.
inline constexpr std::uint16_t kLastPortRequest =
    static_cast<std::uint16_t>(PortRequest::kGuidePrompt);

struct PortReply {
  std::int32_t status = 0;  // 0 ok, else an error code of error.h
  std::string text;         // a message for the user, or the requested text
};

// Server side, in the program: listens, publishes `className` and serves requests on
// the GUI thread through the message loop. `mainWindow` is the window that posts,
// gestures and text requests address. False with a reason when it cannot listen.
bool StartMessagePort(const char16_t* className, Hwnd mainWindow, std::string* error);
// Takes `className` for this process before there is a window, so that a second program
// of the class can refuse to start; a later StartMessagePort of the class keeps it, and
// clients wait until then. kTaken when another process holds the class (*ownerPid its
// pid, 0 while it is starting), kFailed when the class cannot be locked (*error says
// why).
enum class ClassReservation { kReserved, kTaken, kFailed };
ClassReservation ReserveMessagePortClass(const char16_t* className, long* ownerPid,
                                         std::string* error);
// Stops serving and lets the class (also one only reserved) go.
void StopMessagePort();

// The handler of a request type: the server calls it on the GUI thread for each request
// of that type and sends back what it returns. The port installs its own (ping, post,
// snapshot, text) when it starts; other families install theirs (gestures, touch
// frames). A null handler leaves the type unserved.
using PortHandler = PortReply (*)(Hwnd mainWindow, const std::uint8_t* payload, std::size_t size);
void SetPortHandler(PortRequest type, PortHandler handler);

// Replies that wait for the window. A handler that calls PortDeferReply takes the reply
// to the request it serves out of the server's hands (what it returns is then ignored):
// nothing is sent until PortCompleteReply(ticket, ...), and no later reply of the same
// connection overtakes it. This is the port's back-pressure: each connection is read for
// at most 64 requests a loop turn, and while a deferred reply of an earlier turn is
// outstanding no connection is read at all; once all are answered the window paints
// before the next batch is read. A reply still outstanding after
// kPortUnhandledReplyMs is given as kErrorTimeout. Outside a request (a handler called
// directly) PortDeferReply returns kNoPortTicket and the handler's own reply stands.
using PortTicket = std::uint64_t;
constexpr PortTicket kNoPortTicket = 0;
constexpr std::uint32_t kPortUnhandledReplyMs = 5000;
PortTicket PortDeferReply();
// Sends the deferred reply, in its place among the connection's replies. A ticket whose
// connection has gone, or that was answered already, is ignored. Any thread: off the GUI
// thread the reply goes out on its next loop turn.
void PortCompleteReply(PortTicket ticket, std::int32_t status, std::string_view text);

// Gesture sessions (BEGIN to END) must not interleave: the window counts and draws per
// session. PortBeginSession() makes the connection whose request is being handled hold
// the session (outside a request, the local input of the gesture engine): the gesture
// requests and touch frames of every other connection wait until PortEndSession(holder),
// until the holder's connection closes, or until the holder has had nothing outstanding
// and sent no gesture for kPortSessionIdleMs. All other requests are served at once. A
// session that ends without its END is abandoned: one debug line names its holder, and
// the holder's next gesture request (PortServingSessionEnded) is to be refused with
// kErrorOperationAborted. PortBeginSession gives kNoPortSession when another holds the
// session, or outside a running port.
using PortSessionHolder = std::uint32_t;
constexpr PortSessionHolder kNoPortSession = 0;
constexpr std::uint32_t kPortSessionIdleMs = 2000;
PortSessionHolder PortBeginSession();
// The gesture engine's session: held by the local input whatever fed it (touch frames
// from any connection go on feeding it); one begun by a touch frame from the port has
// the limit of silence, counted from touch frames, and its last feeder is told.
PortSessionHolder PortBeginEngineSession();
void PortEndSession(PortSessionHolder holder);
// The holder PortBeginSession would name now: the connection served, else the local input.
PortSessionHolder PortServingHolder();
// With `forget`, the next request of the connection is served as if nothing happened.
bool PortServingSessionEnded(bool forget = false);
// Called on the GUI thread with the holder of each abandoned session.
void SetPortSessionAbandonHook(void (*hook)(PortSessionHolder holder));
// The text of the refusal of a gesture whose session was abandoned.
constexpr const char* kPortSessionEndedText =
    "the session was ended by the program: no gesture for 2 s (BEGIN to start again)";

// Client side, for the tools. Finds the class's owner (waiting up to `waitMs` for it to
// appear), sends one request and waits for its reply. status kErrorFileNotFound with a
// clear text when no window of the class runs.
//
// Frame format (both directions): u16 type, u16 reserved (0), u32 payload length, then
// exactly that many payload bytes; one frame is one SEQPACKET message. A reply carries
// the request's type (0 when the server could not read one), and its payload is an i32
// status followed by the UTF-8 text. Frames are at most kPortMaxFrame bytes.
constexpr std::size_t kPortHeaderSize = 8;
constexpr std::size_t kPortMaxFrame = 65536;

PortReply PortCall(const std::string& className, PortRequest type,
                   const std::vector<std::uint8_t>& payload, std::uint32_t waitMs = 0);
bool PortClassRunning(const std::string& className);
// The screen size of the class's running program (kScreenSize). False with the reason in
// *error when it does not run or its answer is not a size.
bool PortScreenSize(const std::string& className, std::int32_t* width, std::int32_t* height,
                    std::string* error);

// One connection kept open for many requests (a long script). Not thread-safe: one
// request at a time.
class PortConnection {
 public:
  PortConnection() = default;
  ~PortConnection();
  PortConnection(const PortConnection&) = delete;
  PortConnection& operator=(const PortConnection&) = delete;

  // Finds the class's owner (waiting up to `waitMs` for it) and connects. status 0 on
  // success, else the error PortCall would give.
  PortReply Open(const std::string& className, std::uint32_t waitMs = 0);
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& ClassName() const { return className_; }
  // One request and its reply. A transport failure (the program went away, no reply in
  // time, a malformed reply) closes the connection.
  PortReply Call(PortRequest type, const std::uint8_t* payload, std::size_t size);
  // The two halves of Call, for sending several requests before reading their replies
  // (replies come in the order of the requests). Send is false, with the reason in
  // *failure, when the request could not go out; Receive(type, true) waits for the next
  // reply, which must answer a request of `type`.
  bool Send(PortRequest type, const std::uint8_t* payload, std::size_t size, PortReply* failure);
  PortReply Receive(PortRequest type, bool sent = true);
  void Close();

 private:
  int fd_ = -1;
  std::string className_;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace plat
