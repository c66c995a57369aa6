// Bitmap files from outside: the header check, then SDL2's decoder and the conversion.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/draw/bitmap_file.h"
#include "platform/draw/draw.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string reason;
  plat::Hgdiobj bitmap = plat::LoadBitmapMemory(data, size, &reason);
  if (bitmap != plat::kNoHandle) {
    plat::BitmapInfo info{};
    if (plat::GetObject(bitmap, sizeof(info), &info) != sizeof(info) || info.width <= 0 ||
        info.height <= 0)
      __builtin_trap();
    plat::DeleteObject(bitmap);
  } else if (reason.empty()) {
    __builtin_trap();  // every refusal says why
  }
  return 0;
}
