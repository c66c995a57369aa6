// Writes loaded settings as text: one "Name = value" line per value, in table order.
#pragma once
#include <cstdio>

#include "settings/settings.h"

// Numbers as signed decimals followed by their unit where they have one ("-15 pixels");
// colours also as the colour reference beside it ("255 (0x000000FF)"); strings in
// double quotes. 0 on success, 1 when writing to `out` failed.
int PrintSettings(std::FILE* out, const SettingsRecord& settings);
