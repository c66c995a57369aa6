// The message port's frame decoding: whatever another process sends must decode to a
// frame or a clean error, and the request payload decoders must stay inside the bytes.
#include <cstddef>
#include <cstdint>

#include "platform/port/port_frame.h"
#include "platform/port/port_guide_prompt.h"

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
    // A guide prompt the view takes is within every bound it draws by.
    plat::GuidePrompt prompt;
    std::string error;
    if (plat::DecodeGuidePrompt(frame.payload, frame.size, &prompt, &error)) {
      if (prompt.pointCount > plat::kGuideMaxPoints ||
          prompt.textLength > plat::kGuideMaxTextBytes || prompt.text[prompt.textLength] != u'\0' ||
          prompt.step > prompt.count)
        __builtin_trap();
      for (std::size_t i = 0; i < prompt.pointCount; ++i) {
        const plat::GuidePromptPoint& p = prompt.points[i];
        if (!(p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1)) __builtin_trap();
      }
    } else if (error.empty()) {
      __builtin_trap();  // a refusal always says why
    }
  }
  // The same bytes as a reply, as the client reads it, for every request type.
  plat::PortReply reply;
  for (std::uint16_t type = 0; type <= plat::kLastPortRequest; ++type)
    DecodeReply(data, size, type, &reply);
  // Re-encoding a reply of any text fits the buffer it is given.
  std::uint8_t out[64];
  const std::size_t length = EncodeReply(
      out, sizeof out, 1, 0, std::string_view(reinterpret_cast<const char*>(data), size));
  if (length > sizeof out) __builtin_trap();
  return 0;
}
