// The lift-seen flag: set by the TouchReader when a contact carries the UP flag, cleared
// on the GUI thread at every BEGIN and END; while set, highlights are drawn in red.
#pragma once
#include <atomic>
#include <cstdint>

extern std::atomic<std::uint32_t> LiftSeenFlag;
