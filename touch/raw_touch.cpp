// Placeholder until the raw contact drawing lands.
#include "touch/raw_touch.h"

std::uint32_t DuplicateIdFlag = 0;

void DrawRawTouches() {}
