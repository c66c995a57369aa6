// The screen orvalis-touch scales device positions to.
#pragma once
#include <cstdint>

namespace touchtool {

struct ScreenSize {
  std::int32_t width = 800;
  std::int32_t height = 480;
};

}  // namespace touchtool
