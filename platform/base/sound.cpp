/*
 * Counts each alert request, then passes its type to the installed player, if any.
 */
#include "platform/base/sound.h"

#include <atomic>

namespace plat {

namespace {
std::atomic<AlertPlayer> player{nullptr};
std::atomic<std::uint32_t> alerts{0};
}  // namespace

void PlayAlertSound(std::uint32_t type) {
  alerts.fetch_add(1, std::memory_order_relaxed);
  // Loaded once, so the null test and the call use the same pointer.
  AlertPlayer p = player.load(std::memory_order_acquire);
  if (p) p(type);
}

void SetAlertPlayer(AlertPlayer p) {
  player.store(p, std::memory_order_release);
}

std::uint32_t AlertCount() {
  return alerts.load(std::memory_order_relaxed);
}

}  // namespace plat
