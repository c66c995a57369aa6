// Placeholder until the gesture pipeline lands.
#include "gesture/data_readout.h"

ReadoutStateRecord ReadoutState{};

void UpdateDataReadout(const plat::GestureRecord*, const TouchPacket*) {}
void ShowWarning(const char16_t*, std::uint32_t) {}
