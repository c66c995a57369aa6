// Block copies between contexts. Both sides are clipped in integer arithmetic first;
// an unscaled copy moves whole rows with memmove, so a full-surface copy costs about a
// memcpy of its bytes.
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/base/error.h"
#include "platform/base/fault.h"
#include "platform/draw/device_context.h"

namespace plat {
namespace draw {
namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

// Copies `count` pixels; into a surface with alpha, pixels of one without get opaque.
void CopyRow(std::uint32_t* dst, const std::uint32_t* src, std::int64_t count, bool fixAlpha) {
  if (!fixAlpha) {
    std::memmove(dst, src, static_cast<std::size_t>(count) * 4);
    return;
  }
  if (dst <= src) {
    for (std::int64_t i = 0; i < count; ++i) dst[i] = src[i] | kOpaque;
  } else {
    for (std::int64_t i = count; i-- > 0;) dst[i] = src[i] | kOpaque;
  }
}

// Copies `rows` rows of `bytes` between surfaces that do not overlap. Rows of a few
// kilobytes, as the paint of a window's client area copies them, cost a memcpy call each
// a few per cent more than the same bytes in one block; a loop of 32-byte moves across all
// rows does not.
#if defined(__x86_64__)
__attribute__((target("avx2"))) void CopyRowsWide(unsigned char* dst, std::int64_t dstStride,
                                                  const unsigned char* src, std::int64_t srcStride,
                                                  std::size_t bytes, std::int64_t rows) {
  for (std::int64_t r = 0; r < rows; ++r) {
    unsigned char* out = dst + r * dstStride;
    const unsigned char* in = src + r * srcStride;
    std::size_t k = 0;
    for (; k + 128 <= bytes; k += 128) {
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + k));
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + k + 32));
      const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + k + 64));
      const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + k + 96));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), a);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k + 32), b);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k + 64), c);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k + 96), d);
    }
    std::memcpy(out + k, in + k, bytes - k);
  }
}
#endif

void CopyRows(unsigned char* dst, std::int64_t dstStride, const unsigned char* src,
              std::int64_t srcStride, std::size_t bytes, std::int64_t rows) {
#if defined(__x86_64__)
  static const bool wide = __builtin_cpu_supports("avx2");
  if (wide) return CopyRowsWide(dst, dstStride, src, srcStride, bytes, rows);
#endif
  for (std::int64_t r = 0; r < rows; ++r)
    std::memcpy(dst + r * dstStride, src + r * srcStride, bytes);
}

bool CheckRop(std::uint32_t rop) {
  if (rop == kSrcCopy) return true;
  SetLastError(kErrorInvalidParameter);
  return false;
}

// Unscaled copy of the logical box (x, y, w, h) of `dst` from (sx, sy) of `src`.
void Copy(const DeviceContext& dst, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h,
          const DeviceContext& src, std::int64_t sx, std::int64_t sy) {
  // The destination's waiting fill is settled below, once the copied box is known.
  PixelTarget out(dst.Target(), dst.originX, dst.originY, dst.ClipBox());
  PixelTarget in = src.OpenPixels();
  if (!out.Valid() || !in.Valid()) {
    dst.ApplyLaterFill();
    return;
  }
  Box target = out.ToSurface(x, y, x + w, y + h);
  // Surface offset from a destination pixel to its source pixel.
  std::int64_t dx = (src.originX + sx) - target.left;
  std::int64_t dy = (src.originY + sy) - target.top;
  Box source = in.clip();
  Box visible =
      Intersect(Intersect(target, out.clip()),
                Box{source.left - dx, source.top - dy, source.right - dx, source.bottom - dy});
  dst.SettleLaterFill(out, visible);
  if (visible.Empty()) return;
  std::int64_t width = visible.right - visible.left;
  bool fixAlpha = out.HasAlpha() && !in.HasAlpha();
  bool same = out.surface() == in.surface();
  if (!fixAlpha && !same && visible.left == 0 && visible.left + dx == 0 &&
      out.stride() == in.stride() && width * 4 == out.stride()) {
    std::memcpy(out.Row(visible.top), in.Row(visible.top + dy),
                static_cast<std::size_t>((visible.bottom - visible.top) * out.stride()));
  } else if (!fixAlpha && !same) {
    CopyRows(reinterpret_cast<unsigned char*>(out.Row(visible.top) + visible.left), out.stride(),
             reinterpret_cast<const unsigned char*>(in.Row(visible.top + dy) + visible.left + dx),
             in.stride(), static_cast<std::size_t>(width) * 4, visible.bottom - visible.top);
  } else if (!same || dy > 0) {
    // Top row first: the order the memory prefetchers follow best.
    for (std::int64_t row = visible.top; row < visible.bottom; ++row)
      CopyRow(out.Row(row) + visible.left, in.Row(row + dy) + visible.left + dx, width, fixAlpha);
  } else {
    // Moving down within one surface: bottom row first, so no source row is overwritten.
    for (std::int64_t row = visible.bottom; row-- > visible.top;)
      CopyRow(out.Row(row) + visible.left, in.Row(row + dy) + visible.left + dx, width, fixAlpha);
  }
  out.Touch(visible);
}

}  // namespace
}  // namespace draw

using draw::Box;
using draw::DeviceContext;

bool BitBlt(Hdc dst, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
            Hdc src, std::int32_t srcX, std::int32_t srcY, std::uint32_t rop) {
  std::shared_ptr<DeviceContext> out = draw::LookupDc(dst);
  std::shared_ptr<DeviceContext> in = draw::LookupDc(src);
  if (!out || !in) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  if (!draw::CheckRop(rop)) return false;
  TraceCall("BitBlt");
  if (width <= 0 || height <= 0) return true;
  draw::Copy(*out, x, y, width, height, *in, srcX, srcY);
  return true;
}

bool StretchBlt(Hdc dst, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                Hdc src, std::int32_t srcX, std::int32_t srcY, std::int32_t srcWidth,
                std::int32_t srcHeight, std::uint32_t rop) {
  std::shared_ptr<DeviceContext> out = draw::LookupDc(dst);
  std::shared_ptr<DeviceContext> in = draw::LookupDc(src);
  if (!out || !in) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  if (!draw::CheckRop(rop)) return false;
  TraceCall("StretchBlt");
  if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0) return true;
  if (width == srcWidth && height == srcHeight && width > 0 && height > 0) {
    draw::Copy(*out, x, y, width, height, *in, srcX, srcY);
    return true;
  }
  // Negative extents mirror; bring every extent to positive with a flip flag.
  std::int64_t dx = x, dy = y, dw = width, dh = height;
  std::int64_t sx = srcX, sy = srcY, sw = srcWidth, sh = srcHeight;
  bool flipX = false, flipY = false;
  if (dw < 0) dx += dw, dw = -dw, flipX = !flipX;
  if (dh < 0) dy += dh, dh = -dh, flipY = !flipY;
  if (sw < 0) sx += sw, sw = -sw, flipX = !flipX;
  if (sh < 0) sy += sh, sh = -sh, flipY = !flipY;

  draw::PixelTarget pout = out->OpenPixels();
  draw::PixelTarget pin = in->OpenPixels();
  if (!pout.Valid() || !pin.Valid()) return true;
  Box target = pout.ToSurface(dx, dy, dx + dw, dy + dh);
  Box visible = draw::Intersect(target, pout.clip());
  if (visible.Empty()) return true;
  Box source = pin.clip();
  std::int64_t srcLeft = in->originX + sx, srcTop = in->originY + sy;
  bool fixAlpha = pout.HasAlpha() && !pin.HasAlpha();
  // Nearest neighbour: destination pixel i samples source pixel ((2i+1)·s)/(2d). With
  // i < d ≤ 2^31 and s ≤ 2^31 the product stays below 2^63.
  auto sample = [](std::int64_t i, std::int64_t d, std::int64_t s, bool flip) {
    auto j = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(2 * i + 1) * static_cast<std::uint64_t>(s)) /
        static_cast<std::uint64_t>(2 * d));
    return flip ? s - 1 - j : j;
  };
  for (std::int64_t row = visible.top; row < visible.bottom; ++row) {
    std::int64_t srcRow = srcTop + sample(row - target.top, dh, sh, flipY);
    if (srcRow < source.top || srcRow >= source.bottom) continue;
    std::uint32_t* o = pout.Row(row);
    const std::uint32_t* s = pin.Row(srcRow);
    for (std::int64_t col = visible.left; col < visible.right; ++col) {
      std::int64_t srcCol = srcLeft + sample(col - target.left, dw, sw, flipX);
      if (srcCol < source.left || srcCol >= source.right) continue;
      o[col] = fixAlpha ? (s[srcCol] | draw::kOpaque) : s[srcCol];
    }
  }
  pout.Touch(visible);
  return true;
}

}  // namespace plat
