// The events of a recording, one at a time, whatever its format.
#pragma once
#include <string>

#include "tools/touch/input_event_observer.h"

namespace touchtool {

enum class ReadStatus { kEvent, kEnd, kError };

class EventReader {
 public:
  virtual ~EventReader() = default;
  // The next event; kError with "FILE:LINE: what is wrong" in *error.
  virtual ReadStatus Next(InputEvent* event, std::string* error) = 0;
};

}  // namespace touchtool
