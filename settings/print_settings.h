// Writes the loaded Settings as text: one "Name = value" line per value, in table order.
#pragma once
#include <cstdio>

// Numbers as signed decimals, strings in double quotes. 0 on success, 1 when writing
// to `out` failed.
int PrintSettings(std::FILE* out);
