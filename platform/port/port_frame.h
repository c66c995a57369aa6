// The wire form of the message port, as plain functions over bytes so that the server,
// the client and the fuzz target share one decoder. See port.h for the frame layout.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/base/byte_order.h"
#include "platform/port/port.h"

namespace plat::port {

enum class FrameStatus {
  kOk,
  kShort,        // fewer bytes than a header
  kReserved,     // reserved header field not 0
  kTruncated,    // fewer payload bytes than the header announces
  kTrailing,     // more bytes than the header announces
  kTooLarge,     // larger than kPortMaxFrame
  kUnknownType,  // a complete frame of a type we do not know
};
const char* FrameStatusText(FrameStatus status);

struct Frame {
  std::uint16_t type = 0;
  const std::uint8_t* payload = nullptr;
  std::size_t size = 0;
};

// Decodes one received message of `size` bytes. `frame->type` is filled whenever the
// header could be read, so that an error reply can carry it.
FrameStatus DecodeFrame(const std::uint8_t* data, std::size_t size, Frame* frame);
// Writes the 8-byte header.
void EncodeHeader(std::uint8_t* out, std::uint16_t type, std::uint32_t payloadLength);

struct PostPayload {
  std::uint32_t message = 0;
  std::uint64_t wParam = 0;
  std::int64_t lParam = 0;
};
constexpr std::size_t kPostPayloadSize = 20;
bool DecodePost(const std::uint8_t* payload, std::size_t size, PostPayload* post);

// clientOnly is 0 or 1; the path is not empty and holds no NUL.
struct SnapshotPayload {
  bool clientOnly = false;
  std::string_view path;
};
constexpr std::size_t kMaxSnapshotPath = 4096;
bool DecodeSnapshot(const std::uint8_t* payload, std::size_t size, SnapshotPayload* snapshot);

bool DecodeGetText(const std::uint8_t* payload, std::size_t size, std::int32_t* childId);

// The only messages another process may post: the close request and the application range.
bool IsAcceptedFromOutside(std::uint32_t message);

// Reply payload: i32 status, then UTF-8 text. `expectedType` is the request's type; a
// reply of type 0 (the server could not read a request) is accepted for any request.
bool DecodeReply(const std::uint8_t* data, std::size_t size, std::uint16_t expectedType,
                 PortReply* reply);
// Writes a whole reply frame into `out` (capacity at least kPortHeaderSize + 4); text
// that does not fit is cut at a UTF-8 character boundary. Returns the frame's length.
std::size_t EncodeReply(std::uint8_t* out, std::size_t capacity, std::uint16_t type,
                        std::int32_t status, std::string_view text);

}  // namespace plat::port
