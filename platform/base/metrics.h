// System metrics: the screen's size and logical pixels per inch. The display backend
// (or --screen, --dpi) sets them once at start.
#pragma once
#include <cstdint>

namespace plat {

constexpr int kMetricScreenWidth = 0;
constexpr int kMetricScreenHeight = 1;

std::int32_t GetSystemMetric(int index);                      // 0 for an unknown index
void SetScreenSize(std::int32_t width, std::int32_t height);  // default 800x480
void SetLogicalDpi(std::int32_t dpi);                         // default 96
std::int32_t LogicalDpi();

}  // namespace plat
