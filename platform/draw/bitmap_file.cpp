/*
 * Turns a BMP file, from memory, a host path or a device path, into a bitmap object for the
 * drawing code. LoadBitmapDevicePath maps its path and calls LoadBitmapFile, which reads the bytes
 * within a size cap and passes them to LoadBitmapMemory. There CheckBitmapHeader has to accept the
 * declared sizes before SDL decodes anything; the pixels are then converted and copied into a
 * Cairo surface. A failure gives kNoHandle with the last error set, and a line of explanation when
 * the caller passed a string for it.
 */
#include "platform/draw/bitmap_file.h"

#include <SDL.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/base/debug.h"
#include "platform/base/error.h"
#include "platform/base/fault.h"
#include "platform/base/paths.h"
#include "platform/base/regular_file.h"
#include "platform/draw/draw.h"
#include "platform/draw/gdi_object.h"
#include "platform/draw/sdl_calls.h"

namespace plat {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3,
                        kBiAlphaBitfields = 6;
// Beyond any file of kMaxBitmapPixels pixels at 32 bits with the largest headers.
constexpr std::size_t kMaxFileBytes = std::size_t{512} << 20;

// Fields are put together from bytes, low byte first, so neither the host's byte order nor the
// alignment of p matters. In U32 below, 36 04 00 00 gives 0x436, which is 1078.
std::uint32_t U16(const unsigned char* p) {
  return p[0] | (std::uint32_t{p[1]} << 8);
}
std::uint32_t U32(const unsigned char* p) {
  return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

// The attribute lets the compiler check the arguments against the format, which is parameter 2,
// with the values starting at 3.
bool Refuse(std::string* reason, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Returns false in every case, so that a check can refuse and explain in one return statement.
// Text past 255 characters is cut.
bool Refuse(std::string* reason, const char* format, ...) {
  if (reason) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    *reason = text;
  }
  return false;
}

bool KnownHeaderSize(std::uint32_t size) {
  switch (size) {
    case kCoreHeaderSize:
    case kInfoHeaderSize:
    case 52:   // with RGB masks
    case 56:   // with RGBA masks
    case 64:   // OS/2 2.x
    case 108:  // version 4
    case 124:  // version 5
      return true;
    default:
      return false;
  }
}

}  // namespace

bool CheckBitmapHeader(const void* data, std::size_t size, BitmapFileHeader* header,
                       std::string* reason) {
  const auto* p = static_cast<const unsigned char*>(data);
  // The 4 bytes after the file header hold the info header's size, which is read before anything
  // else is known about that header.
  if (!p || size < kFileHeaderSize + 4)
    return Refuse(reason, "too short for a bitmap file (%zu bytes)", size);
  if (p[0] != 'B' || p[1] != 'M') return Refuse(reason, "not a bitmap file (no \"BM\" signature)");
  std::uint32_t fileSize = U32(p + 2);
  std::uint32_t offset = U32(p + 10);
  std::uint32_t infoSize = U32(p + 14);
  // Only a size beyond the data is refused; a smaller one passes, so bytes after the bitmap do no
  // harm. The checks below use the real size, not this field.
  if (fileSize > size)
    return Refuse(reason, "declared file size %u is beyond the %zu bytes of the file", fileSize,
                  size);
  if (!KnownHeaderSize(infoSize)) return Refuse(reason, "unknown header size %u", infoSize);
  // From here on the whole info header is known to be present, so its fields can be read without
  // further checks.
  if (kFileHeaderSize + infoSize > size)
    return Refuse(reason, "header of %u bytes runs past the end of the file", infoSize);

  const unsigned char* info = p + kFileHeaderSize;
  // 64 bits wide, so that negating a height of -2147483648 does not overflow; the result then
  // fails the side limit.
  std::int64_t width, height;
  std::uint32_t bits, compression = kBiRgb, sizeImage = 0, colorsUsed = 0;
  bool core = infoSize == kCoreHeaderSize;
  // The 12-byte header has unsigned 16-bit sides and no compression field, so its rows are never
  // top-down and the defaults above stand. The other accepted sizes share the offsets used in the
  // else branch.
  if (core) {
    width = U16(info + 4);
    height = U16(info + 6);
    bits = U16(info + 10);
  } else {
    width = static_cast<std::int32_t>(U32(info + 4));
    height = static_cast<std::int32_t>(U32(info + 8));
    bits = U16(info + 14);
    compression = U32(info + 16);
    sizeImage = U32(info + 20);
    colorsUsed = U32(info + 32);
  }
  bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0)
    return Refuse(reason, "invalid dimensions %lldx%lld", static_cast<long long>(width),
                  static_cast<long long>(topDown ? -height : height));
  if (width > draw::kMaxBitmapSide || height > draw::kMaxBitmapSide)
    return Refuse(reason, "dimensions %lldx%lld are too large (at most %d a side)",
                  static_cast<long long>(width), static_cast<long long>(height),
                  draw::kMaxBitmapSide);
  // Checked after the sides, whose limit is an int, so the 64-bit product cannot overflow.
  if (width * height > draw::kMaxBitmapPixels)
    return Refuse(reason, "%lldx%lld pixels pass the limit of %lld pixels",
                  static_cast<long long>(width), static_cast<long long>(height),
                  static_cast<long long>(draw::kMaxBitmapPixels));
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return Refuse(reason, "unsupported %u bits per pixel", bits);

  bool rle = compression == kBiRle8 || compression == kBiRle4;
  bool masks = compression == kBiBitfields || compression == kBiAlphaBitfields;
  if (compression == kBiRle8 && bits != 8) return Refuse(reason, "RLE8 needs 8 bits per pixel");
  if (compression == kBiRle4 && bits != 4) return Refuse(reason, "RLE4 needs 4 bits per pixel");
  if (masks && bits != 16 && bits != 32)
    return Refuse(reason, "bit fields need 16 or 32 bits per pixel");
  if (!rle && !masks && compression != kBiRgb)
    return Refuse(reason, "unsupported compression %u", compression);
  if (rle && topDown) return Refuse(reason, "compressed rows cannot run top-down");

  // Headers, masks and palette, then the pixels at `offset`.
  std::uint64_t headersEnd = kFileHeaderSize + infoSize;
  // After a 40-byte header the masks follow as separate fields, three or four of 4 bytes each: 14
  // + 40 + 12 puts the end at 66.
  if (infoSize == kInfoHeaderSize && masks) headersEnd += compression == kBiBitfields ? 12 : 16;
  if (headersEnd > size) return Refuse(reason, "colour masks run past the end of the file");
  if (bits <= 8) {
    std::uint64_t maxColors = std::uint64_t{1} << bits;
    // A count of 0 stands for the full palette. At 8 bits after a 40-byte header that is 256
    // entries of 4 bytes, from 54 up to 1078; the 12-byte header has entries of 3 bytes.
    std::uint64_t colors = colorsUsed ? colorsUsed : maxColors;
    if (colors > maxColors)
      return Refuse(reason, "palette of %u colours is too large for %u bits per pixel", colorsUsed,
                    bits);
    if (headersEnd + colors * (core ? 3 : 4) > size)
      return Refuse(reason, "palette runs past the end of the file");
  }
  if (offset < headersEnd) return Refuse(reason, "pixel offset %u lies inside the headers", offset);
  if (offset >= size)
    return Refuse(reason, "pixel offset %u is beyond the %zu bytes of the file", offset, size);
  // A size of 0 means it was not given. The sum is made in 64 bits, as two 32-bit values near
  // their maximum would wrap to a small one and pass.
  if (sizeImage != 0 && std::uint64_t{offset} + sizeImage > size)
    return Refuse(reason,
                  "declared image size %u from offset %u is beyond the %zu bytes of the file",
                  sizeImage, offset, size);
  // The length of compressed rows does not follow from the dimensions, so only plain rows can be
  // checked here.
  if (!rle) {
    // Rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 =
    // 3 words, so 12 bytes.
    std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    std::uint64_t needed = rowBytes * static_cast<std::uint64_t>(height);
    if (offset + needed > size)
      return Refuse(reason,
                    "pixel rows cut short: %llu bytes needed from offset %u, the file has %zu",
                    static_cast<unsigned long long>(needed), offset, size);
  }
  // Filled in only when every check has passed. The height is positive even for a top-down file.
  if (header) {
    header->width = static_cast<std::int32_t>(width);
    header->height = static_cast<std::int32_t>(height);
    header->bitsPerPixel = static_cast<int>(bits);
    header->compression = compression;
  }
  return true;
}

Hgdiobj LoadBitmapMemory(const void* data, std::size_t size, std::string* reason) {
  BitmapFileHeader header;
  if (!CheckBitmapHeader(data, size, &header, reason)) {
    SetLastError(kErrorInvalidData);
    return kNoHandle;
  }
  if (FaultHit(FaultOp::kDrawCreate)) {
    if (reason) *reason = "out of memory";
    SetLastError(kErrorNotEnoughMemory);
    return kNoHandle;
  }
  std::string unloaded;
  if (!LoadSdl(&unloaded)) {
    if (reason) *reason = "cannot decode it: " + unloaded;
    SetLastError(kErrorNotEnoughMemory);
    return kNoHandle;
  }
  SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(size));
  // The 1 makes SDL close the stream, whether decoding succeeds or not, so it is not freed here.
  SDL_Surface* decoded = stream ? SDL_LoadBMP_RW(stream, 1) : nullptr;
  if (!decoded) {
    if (reason) *reason = std::string("cannot decode it: ") + SDL_GetError();
    SetLastError(kErrorInvalidData);
    return kNoHandle;
  }
  // XRGB8888 in native order is Cairo's RGB24.
  SDL_Surface* pixels = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGB888, 0);
  // The conversion made a surface of its own, so the decoded one can go whether or not that
  // worked.
  SDL_FreeSurface(decoded);
  if (!pixels) {
    if (reason) *reason = std::string("cannot convert it: ") + SDL_GetError();
    SetLastError(kErrorNotEnoughMemory);
    return kNoHandle;
  }
  cairo_surface_t* surface = draw::NewBitmapSurface(pixels->w, pixels->h);
  // SDL requires the lock before the pixels are touched. Either step may have failed, so the Cairo
  // surface is released only if it was made.
  if (!surface || SDL_LockSurface(pixels) != 0) {
    if (surface) cairo_surface_destroy(surface);
    SDL_FreeSurface(pixels);
    if (reason) *reason = "out of memory";
    SetLastError(kErrorNotEnoughMemory);
    return kNoHandle;
  }
  unsigned char* out = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  const auto* in = static_cast<const unsigned char*>(pixels->pixels);
  // Copied row by row because the two surfaces may pad their rows differently; only the 4 bytes of
  // each pixel are taken. The offsets are computed as ptrdiff_t so that row times stride does not
  // overflow an int.
  for (int row = 0; row < pixels->h; ++row)
    std::memcpy(out + static_cast<std::ptrdiff_t>(row) * stride,
                in + static_cast<std::ptrdiff_t>(row) * pixels->pitch,
                static_cast<std::size_t>(pixels->w) * 4);
  SDL_UnlockSurface(pixels);
  SDL_FreeSurface(pixels);
  // Cairo has to be told that the pixels were written directly, or it may go on using what it
  // cached.
  cairo_surface_mark_dirty(surface);
  Hgdiobj handle = draw::AddBitmapObject(surface);
  if (handle == kNoHandle) {
    if (reason) *reason = "too many drawing objects";
    SetLastError(kErrorNotEnoughMemory);
  }
  return handle;
}

Hgdiobj LoadBitmapFile(const char* hostPath, std::string* reason) {
  if (!hostPath) {
    if (reason) *reason = "no file name";
    SetLastError(kErrorInvalidParameter);
    return kNoHandle;
  }
  TraceCall("LoadBitmapFile", hostPath);
  std::string bytes;
  if (int err = ReadRegularFile(hostPath, ReadCaps{kMaxFileBytes, 0}, &bytes, reason)) {
    // A file over the cap is reported like one with a bad header, as invalid data; other errors
    // are translated from errno.
    SetLastError(err == EFBIG ? kErrorInvalidData : ErrorFromErrno(err));
    return kNoHandle;
  }
  std::string why;
  Hgdiobj bitmap = LoadBitmapMemory(bytes.data(), bytes.size(), &why);
  // The reader's messages already name the file, while those about its contents do not, so the
  // path is added only here.
  if (!bitmap && reason) *reason = std::string(hostPath) + ": " + why;
  return bitmap;
}

Hgdiobj LoadBitmapDevicePath(const char16_t* devicePath) {
  std::string host;
  if (!devicePath || !MapDevicePath(devicePath, &host)) {
    SetLastError(kErrorInvalidParameter);
    return kNoHandle;
  }
  std::string reason;
  // The test below relies on the last error this call leaves, so nothing that could change it may
  // come in between.
  Hgdiobj bitmap = LoadBitmapFile(host.c_str(), &reason);
  // A missing file is ordinary (no wallpaper); a file that is there but refused is noted.
  if (!bitmap && GetLastError() != kErrorFileNotFound)
    DebugWarning("bitmap refused: " + reason + "\n");
  return bitmap;
}

}  // namespace plat
