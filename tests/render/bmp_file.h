// Device-independent bitmap files made in memory, for wallpaper tests: 24-bit or 8-bit
// (with a palette), bottom-up rows padded to four bytes.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/types.h"

namespace render_test {

inline void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// `pixel(x, y)` gives the colour of (x, y), y counted from the top. For 8 bits the
// colours must be among `palette`.
inline std::string MakeBmp(int width, int height, int bits,
                           const std::function<plat::ColorRef(int, int)>& pixel,
                           const std::vector<plat::ColorRef>& palette = {}) {
  const int rowBytes = ((width * bits / 8) + 3) & ~3;
  const int paletteBytes = bits == 8 ? 256 * 4 : 0;
  const int offset = 14 + 40 + paletteBytes;
  std::string out;
  out += "BM";
  PutLe(out, offset + rowBytes * height, 4);
  PutLe(out, 0, 4);
  PutLe(out, offset, 4);
  PutLe(out, 40, 4);
  PutLe(out, width, 4);
  PutLe(out, height, 4);
  PutLe(out, 1, 2);
  PutLe(out, bits, 2);
  PutLe(out, 0, 4);  // no compression
  PutLe(out, rowBytes * height, 4);
  PutLe(out, 2835, 4);
  PutLe(out, 2835, 4);
  PutLe(out, bits == 8 ? 256 : 0, 4);
  PutLe(out, 0, 4);
  if (bits == 8) {
    for (int i = 0; i < 256; ++i) {
      const plat::ColorRef c = i < static_cast<int>(palette.size()) ? palette[i] : 0;
      out.push_back(static_cast<char>((c >> 16) & 0xFF));  // blue
      out.push_back(static_cast<char>((c >> 8) & 0xFF));   // green
      out.push_back(static_cast<char>(c & 0xFF));          // red
      out.push_back(0);
    }
  }
  for (int y = height - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      const plat::ColorRef c = pixel(x, y);
      if (bits == 24) {
        row.push_back(static_cast<char>((c >> 16) & 0xFF));
        row.push_back(static_cast<char>((c >> 8) & 0xFF));
        row.push_back(static_cast<char>(c & 0xFF));
      } else {
        int index = 0;
        for (std::size_t i = 0; i < palette.size(); ++i) {
          if (palette[i] == c) index = static_cast<int>(i);
        }
        row.push_back(static_cast<char>(index));
      }
    }
    row.resize(rowBytes, '\0');
    out += row;
  }
  return out;
}

// A 100x50 wallpaper in four quadrants, so that a flipped, mirrored or scaled copy shows.
constexpr plat::ColorRef kQuadTopLeft = 0x0000C0;      // dark red
constexpr plat::ColorRef kQuadTopRight = 0x00C000;     // dark green
constexpr plat::ColorRef kQuadBottomLeft = 0xC00000;   // dark blue
constexpr plat::ColorRef kQuadBottomRight = 0x303030;  // near black
inline plat::ColorRef Quadrant(int x, int y) {
  if (y < 25) return x < 50 ? kQuadTopLeft : kQuadTopRight;
  return x < 50 ? kQuadBottomLeft : kQuadBottomRight;
}
inline std::string QuadrantWallpaper(int bits) {
  return MakeBmp(100, 50, bits, Quadrant,
                 {kQuadTopLeft, kQuadTopRight, kQuadBottomLeft, kQuadBottomRight});
}

}  // namespace render_test
