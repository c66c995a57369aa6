/*
 * Defines the flag, initially clear and atomic because two threads write it.
 */
#include "core/lift_seen.h"

std::atomic<std::uint32_t> LiftSeenFlag{0};
