// The companion side of orvalis-touch --companion: holds the event "OrvalisAutoData" so
// that an OrvalisView started afterwards runs in companion mode, and waits until that
// OrvalisView has answered.
#pragma once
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

  // Creates (or opens) the event. Warnings go to `err`. False with a reason.
  bool Hold(std::ostream* err, std::string* error);
  // Waits up to `waitS` seconds for a window of `className`, posts 0x8000 to it and waits
  // up to `waitS` seconds more for the event to be set; says so on `out`.
  bool Announce(const std::string& className, std::uint32_t waitS, std::ostream* out,
                std::string* error);

 private:
  plat::Handle event_ = plat::kNoHandle;
};

}  // namespace touchtool
