// Where orvalis-touch sends what it makes: one message per frame of contacts, or a
// message of zero bytes of a given length.
#pragma once
#include <cstdint>
#include <string>

#include "protocol/orvalis_protocol.h"

namespace touchtool {

class TouchSink {
 public:
  virtual ~TouchSink() = default;
  // One message of `count` (1..16) points. False with a reason when it could not go out.
  virtual bool SendFrame(const TouchPoint* points, std::uint32_t count, std::string* error) = 0;
  // One message of `size` zero bytes (0..704).
  virtual bool SendBytes(std::uint32_t size, std::string* error) = 0;
  // A note for the user (stderr in the tool).
  virtual void Warn(const std::string& text) = 0;
};

}  // namespace touchtool
