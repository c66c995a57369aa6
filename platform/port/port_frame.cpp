// Frame decoding and encoding of the message port.
#include "platform/port/port_frame.h"

#include <cstring>

namespace plat::port {

namespace {
constexpr std::uint32_t kCloseRequest = 0x0010;
constexpr std::uint32_t kFirstOutsideApp = 0x8000;
constexpr std::uint32_t kLastOutsideApp = 0xBFFF;
}  // namespace

// Each enumerator returns inside the switch, so the text after it serves only a value cast from
// outside the enum.
const char* FrameStatusText(FrameStatus status) {
  switch (status) {
    case FrameStatus::kOk:
      return "ok";
    case FrameStatus::kShort:
      return "malformed frame: shorter than its header";
    case FrameStatus::kReserved:
      return "malformed frame: reserved field is not 0";
    case FrameStatus::kTruncated:
      return "malformed frame: truncated payload";
    case FrameStatus::kTrailing:
      return "malformed frame: bytes after the payload";
    case FrameStatus::kTooLarge:
      return "malformed frame: larger than 65536 bytes";
    case FrameStatus::kUnknownType:
      return "malformed frame: unknown request type";
  }
  return "malformed frame";
}

// The payload is not copied: `frame->payload` points into `data` and is valid only as long as that
// buffer.
FrameStatus DecodeFrame(const std::uint8_t* data, std::size_t size, Frame* frame) {
  *frame = Frame{};
  if (size > kPortMaxFrame) {
    // The type is still filled in for a refused frame, so that the error reply can carry it.
    if (data != nullptr) frame->type = LoadU16(data);
    return FrameStatus::kTooLarge;
  }
  if (data == nullptr || size < kPortHeaderSize) return FrameStatus::kShort;
  frame->type = LoadU16(data);
  if (LoadU16(data + 2) != 0) return FrameStatus::kReserved;
  const std::uint32_t length = LoadU32(data + 4);
  // Cannot wrap, because shorter input has already returned. A 28-byte message leaves 20 after the
  // 8-byte header, so its length field must say 20.
  const std::size_t have = size - kPortHeaderSize;
  if (length > have) return FrameStatus::kTruncated;
  if (length < have) return FrameStatus::kTrailing;
  frame->payload = data + kPortHeaderSize;
  frame->size = length;
  // Tested last, with payload and size already set: DecodeReply accepts this status for type 0 and
  // goes on to read both.
  if (frame->type == 0 || frame->type > kLastPortRequest) return FrameStatus::kUnknownType;
  return FrameStatus::kOk;
}

void EncodeHeader(std::uint8_t* out, std::uint16_t type, std::uint32_t payloadLength) {
  StoreU16(out, type);
  StoreU16(out + 2, 0);
  StoreU32(out + 4, payloadLength);
}

// The fields are packed without padding: 4 + 8 + 8 = 20 bytes, at offsets 0, 4 and 12.
bool DecodePost(const std::uint8_t* payload, std::size_t size, PostPayload* post) {
  if (size != kPostPayloadSize) return false;
  post->message = LoadU32(payload);
  post->wParam = LoadU64(payload + 4);
  post->lParam = static_cast<std::int64_t>(LoadU64(payload + 12));
  return true;
}

bool DecodeSnapshot(const std::uint8_t* payload, std::size_t size, SnapshotPayload* snapshot) {
  // A flag byte and at least one path byte. Testing for less than 2 first keeps `size - 1` from
  // wrapping on an empty payload.
  if (size < 2 || size - 1 > kMaxSnapshotPath) return false;
  if (payload[0] > 1) return false;
  if (std::memchr(payload + 1, 0, size - 1) != nullptr) return false;
  snapshot->clientOnly = payload[0] == 1;
  // A view into the payload; a caller that needs the path longer than the buffer must copy it.
  snapshot->path = std::string_view(reinterpret_cast<const char*>(payload + 1), size - 1);
  return true;
}

bool DecodeGetText(const std::uint8_t* payload, std::size_t size, std::int32_t* childId) {
  if (size != 4) return false;
  *childId = static_cast<std::int32_t>(LoadU32(payload));
  return true;
}

// Both ends of the range are included: 0x8000 and 0xBFFF pass, 0xC000 does not.
bool IsAcceptedFromOutside(std::uint32_t message) {
  return message == kCloseRequest || (message >= kFirstOutsideApp && message <= kLastOutsideApp);
}

bool DecodeReply(const std::uint8_t* data, std::size_t size, std::uint16_t expectedType,
                 PortReply* reply) {
  Frame frame;
  const FrameStatus status = DecodeFrame(data, size, &frame);
  // A reply of type 0 is legal here though DecodeFrame calls it unknown.
  if (status != FrameStatus::kOk && !(status == FrameStatus::kUnknownType && frame.type == 0)) {
    return false;
  }
  if (frame.type != expectedType && frame.type != 0) return false;
  // The status takes 4 bytes. Without this test the text length `frame.size - 4` would wrap.
  if (frame.size < 4) return false;
  reply->status = static_cast<std::int32_t>(LoadU32(frame.payload));
  reply->text.assign(reinterpret_cast<const char*>(frame.payload + 4), frame.size - 4);
  return true;
}

std::size_t EncodeReply(std::uint8_t* out, std::size_t capacity, std::uint16_t type,
                        std::int32_t status, std::string_view text) {
  // Unsigned arithmetic, which is why the capacity must cover the header and the status.
  const std::size_t room = capacity - kPortHeaderSize - 4;
  std::size_t n = text.size();
  if (n > room) {
    // `text[n]` is the first byte left out. With room 5 and "abcd" followed by a 2-byte character,
    // `text[5]` is a continuation byte, so n drops to 4 and the whole character goes.
    n = room;
    // Do not leave half a character: back off over continuation bytes.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  }
  EncodeHeader(out, type, static_cast<std::uint32_t>(4 + n));
  StoreU32(out + kPortHeaderSize, static_cast<std::uint32_t>(status));
  // An empty view may have a null data pointer, which memcpy must not be given even for 0 bytes.
  if (n > 0) std::memcpy(out + kPortHeaderSize + 4, text.data(), n);
  return kPortHeaderSize + 4 + n;
}

}  // namespace plat::port
