// A touch sink for the fuzz targets that replay recordings: every frame it gets must hold
// 1 to 16 contacts placed on the default 800x480 screen, else the run aborts.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/touch/touch_sink.h"

namespace fuzzing {

class CheckingSink : public touchtool::TouchSink {
 public:
  bool SendFrame(const TouchPoint* points, std::uint32_t count, std::string*) override {
    if (count == 0 || count > kMaxTouchPoints) std::abort();
    for (std::uint32_t i = 0; i < count; ++i) {
      if (points[i].x < 0 || points[i].x >= 800 * 4 || points[i].y < 0 || points[i].y >= 480 * 4)
        std::abort();
    }
    return true;
  }
  bool SendBytes(std::uint32_t, std::string*) override { return true; }
  void Warn(const std::string&) override {}
};

}  // namespace fuzzing
