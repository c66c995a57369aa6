// The twelve items registered with the performance-logging session.
#pragma once
#include <cstdint>

#include "perf/perf_abi.h"

constexpr std::uint32_t kPerfItemCount = 12;
// As they are before registration, which fills in their handles.
extern const PerfItemRow kPerfItems[kPerfItemCount];
