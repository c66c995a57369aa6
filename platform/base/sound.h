// The system alert sound. The display backend installs the player; without one the
// alert is silent.
#pragma once
#include <cstdint>

namespace plat {

constexpr std::uint32_t kSoundExclamation = 0x30;

void PlayAlertSound(std::uint32_t type);
using AlertPlayer = void (*)(std::uint32_t type);
void SetAlertPlayer(AlertPlayer player);  // null: silent
std::uint32_t AlertCount();               // alerts asked for so far (tests)

}  // namespace plat
