// Device-independent bitmap files. The header is read and checked here; the pixels are
// decoded by SDL2's bitmap loader only once the header has been found honest.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/types.h"

namespace plat {

// What the header check found out about a file.
struct BitmapFileHeader {
  std::int32_t width = 0;
  std::int32_t height = 0;  // rows; the file's sign (bottom-up or top-down) dropped
  int bitsPerPixel = 0;
  std::uint32_t compression = 0;
};

// Checks the file and info headers of a .bmp held in memory. False, with the reason in
// *reason (may be null), when the file lies about its size (declared file size, pixel
// offset, palette or image size beyond the file, rows cut short), has absurd dimensions,
// an unknown layout, or more pixels than the limit (64 Mi).
bool CheckBitmapHeader(const void* data, std::size_t size, BitmapFileHeader* header,
                       std::string* reason);

// Checks, decodes and converts a .bmp held in memory into a compatible bitmap.
// kNoHandle on failure, with the reason in *reason (may be null).
Hgdiobj LoadBitmapMemory(const void* data, std::size_t size, std::string* reason);

}  // namespace plat
