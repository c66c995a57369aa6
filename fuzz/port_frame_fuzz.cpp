// The message port's frame decoding: whatever another process sends must decode to a
// frame or a clean error, and the request payload decoders must stay inside the bytes.
#include <cstddef>
#include <cstdint>

#include "platform/port/port_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plat::port;
  Frame frame;
  if (DecodeFrame(data, size, &frame) == FrameStatus::kOk) {
    PostPayload post;
    SnapshotPayload snapshot;
    std::int32_t id = 0;
    if (DecodePost(frame.payload, frame.size, &post)) IsAcceptedFromOutside(post.message);
    if (DecodeSnapshot(frame.payload, frame.size, &snapshot) && snapshot.path.empty()) {
      __builtin_trap();  // a decoded path is never empty
    }
    DecodeGetText(frame.payload, frame.size, &id);
  }
  // The same bytes as a reply, as the client reads it, for every request type.
  plat::PortReply reply;
  for (std::uint16_t type = 0; type <= 6; ++type) DecodeReply(data, size, type, &reply);
  // Re-encoding a reply of any text fits the buffer it is given.
  std::uint8_t out[64];
  const std::size_t length = EncodeReply(
      out, sizeof out, 1, 0, std::string_view(reinterpret_cast<const char*>(data), size));
  if (length > sizeof out) __builtin_trap();
  return 0;
}
