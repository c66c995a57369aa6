// The headless display: the screen lives in memory only (tests, the demo, snapshots).
#include "platform/kernel/kernel.h"
#include "platform/window/display_backend.h"

namespace plat {
namespace {

constexpr std::int32_t kHeadlessWidth = 800;
constexpr std::int32_t kHeadlessHeight = 480;

bool OpenHeadless(std::int32_t* width, std::int32_t* height, std::string*) {
  if (*width <= 0 || *height <= 0) {
    *width = kHeadlessWidth;
    *height = kHeadlessHeight;
  }
  return true;
}

void CloseHeadless() {}
void PumpHeadless() {}  // nothing to present; snapshots compose on demand
// A refresh of its own, as a 60 Hz panel would have, so that paced painting runs headless.
std::uint32_t HeadlessRefreshUs() {
  return kDefaultRefreshPeriodUs;
}

}  // namespace

// Never chosen by itself: a program without a display says so rather than run unseen.
const DisplayBackend kHeadlessBackend{"headless",    nullptr,   &OpenHeadless,     &CloseHeadless,
                                      &PumpHeadless, kInfinite, &HeadlessRefreshUs};

}  // namespace plat
