// Drawing, dumping and checking of the queued raw contacts.
#pragma once
#include <cstdint>

extern std::uint32_t DuplicateIdFlag;

void DrawRawTouches();
