// The debug output's line for one raw contact, written without printf: a drain dumps
// every contact it takes, and the general formatter costs as much as the rest of the
// drain. The text is exactly what the printf format in the comment of FormatDumpLine makes.
#pragma once
#include <cstddef>

#include "touch/touch_types.h"

// The longest line: two 11-character numbers in the brackets, two in the parentheses and
// nine 8-digit fields with their names.
constexpr std::size_t kDumpLineChars = 256;

// Writes "TP[%d of %d]: (%d,%d) hSource:%08X dwID:%08X dwFlags:%08X dwMask:%08X
// dwTime:%08X cxContact:%08X cyContact:%08X dwPropertyOffset:%08X cbProperty:%08X\n"
// for `p` into `out` (room for kDumpLineChars) and returns its length; no terminator.
std::size_t FormatDumpLine(char* out, int index, int count, const TouchPoint& p);
