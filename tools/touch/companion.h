// The companion side of orvalis-touch --companion: holds the event "OrvalisAutoData" so
// that an OrvalisView started afterwards runs in companion mode, and waits until that
// OrvalisView has answered.
#pragma once
#include <atomic>
#include <cstdint>
#include <ostream>
#include <string>

#include "platform/base/types.h"

namespace touchtool {

class Companion {
 public:
  Companion() = default;
  ~Companion();  // lets the event go
  Companion(const Companion&) = delete;
  Companion& operator=(const Companion&) = delete;

  // Creates the event. False with a reason, also when another companion holds it.
  bool Hold(std::string* error);
  // Waits up to `waitS` seconds for a window of `className`, posts 0x8000 to it and waits
  // up to `waitS` seconds more for the event to be set; says so on `out`. `stop` (a
  // signal) ends either wait at once: false with an empty *error.
  bool Announce(const std::string& className, std::uint32_t waitS, const std::atomic<bool>& stop,
                std::ostream* out, std::string* error);

 private:
  plat::Handle event_ = plat::kNoHandle;
};

}  // namespace touchtool
