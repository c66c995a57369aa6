// Drawing: device contexts, bitmaps, brushes, pens and fonts over Cairo image surfaces
// and Pango. Shapes are aliased like the device platform's; text is always opaque.
// Any 32-bit coordinates and empty or inverted rectangles are safe: everything is
// clipped before it is drawn. A failed creation gives kNoHandle.
#pragma once
#include <cstdint>
#include <string>

#include "platform/base/types.h"

namespace plat {

// Stock objects.
constexpr int kStockWhiteBrush = 0;
constexpr int kStockBlackBrush = 4;
constexpr int kStockSystemFont = 13;
Hgdiobj GetStockObject(int index);

// Device contexts.
// GetDC(0) is a context for the whole screen; ReleaseDC gives it back.
Hdc GetDC(Hwnd window);
bool ReleaseDC(Hwnd window, Hdc dc);
// A memory context compatible with `dc` (0: the screen). It starts with a 1x1 bitmap,
// the white brush, the one-pixel black pen, the system font, black text on a white
// opaque text background.
Hdc CreateCompatibleDC(Hdc dc);
bool DeleteDC(Hdc dc);

constexpr int kCapLogPixelsY = 90;
int GetDeviceCaps(Hdc dc, int index);  // 90: logical pixels per inch (SetLogicalDpi)

// a * b / c rounded to the nearest integer, halves away from zero; -1 when c is 0.
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c);

// Objects.
Hgdiobj CreateSolidBrush(ColorRef color);
Hgdiobj CreateCompatibleBitmap(Hdc dc, std::int32_t width, std::int32_t height);

// The 92-byte logical font description.
struct LogFont {
  std::int32_t height;  // negative: character height in pixels; positive: cell height
  std::int32_t width;
  std::int32_t escapement;
  std::int32_t orientation;
  std::int32_t weight;  // 400 normal, 700 bold
  std::uint8_t italic;
  std::uint8_t underline;
  std::uint8_t strikeOut;
  std::uint8_t charSet;
  std::uint8_t outPrecision;
  std::uint8_t clipPrecision;
  std::uint8_t quality;  // 5: ClearType (antialiased text)
  std::uint8_t pitchAndFamily;
  char16_t faceName[32];
};
static_assert(sizeof(LogFont) == 92);
Hgdiobj CreateFontIndirect(const LogFont* font);

// The 24-byte bitmap description.
struct BitmapInfo {
  std::int32_t type;  // 0
  std::int32_t width;
  std::int32_t height;
  std::int32_t widthBytes;  // bytes per row
  std::uint16_t planes;     // 1
  std::uint16_t bitsPixel;  // 32
  std::uint32_t bits;       // always 0: the pixels are not addressable from outside
};
static_assert(sizeof(BitmapInfo) == 24);

// Copies the object's description (BitmapInfo for a bitmap, LogFont for a font) into
// `buffer`, at most `size` bytes; returns the bytes written, 0 on failure.
int GetObject(Hgdiobj object, int size, void* buffer);

// Selects `object` into `dc` and returns the object it replaces (kNoHandle on failure).
Hgdiobj SelectObject(Hdc dc, Hgdiobj object);
// Deleting a stock object, or one that is selected somewhere, fails and changes nothing.
bool DeleteObject(Hgdiobj object);

// Shapes. Bounding boxes exclude their right and bottom edges. Outline with the current
// pen (always the one-pixel black pen), fill with the current brush.
bool Rectangle(Hdc dc, std::int32_t left, std::int32_t top, std::int32_t right,
               std::int32_t bottom);
bool Ellipse(Hdc dc, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
int FillRect(Hdc dc, const Rect* rect, Hgdiobj brush);
// FillRect as it shows, made only when something else next draws on the context or reads
// its pixels: a block copy over all of it first makes it needless (an erase before a
// paint that copies a whole picture).
int FillRectLater(Hdc dc, const Rect* rect, Hgdiobj brush);

// 3-D edges: edge types and border flags.
constexpr std::uint32_t kBdrRaisedOuter = 0x1;
constexpr std::uint32_t kBdrSunkenOuter = 0x2;
constexpr std::uint32_t kBdrRaisedInner = 0x4;
constexpr std::uint32_t kBdrSunkenInner = 0x8;
constexpr std::uint32_t kEdgeEtched = kBdrSunkenOuter | kBdrRaisedInner;  // 6
constexpr std::uint32_t kBfLeft = 0x1, kBfTop = 0x2, kBfRight = 0x4, kBfBottom = 0x8;
constexpr std::uint32_t kBfRect = 0xF;
constexpr std::uint32_t kBfFlat = 0x4000;
constexpr std::uint32_t kBfMono = 0x8000;
bool DrawEdge(Hdc dc, Rect* rect, std::uint32_t edge, std::uint32_t flags);

// Text. Text is drawn opaque: its character cells are filled with the text background
// colour. Each set returns the previous colour.
ColorRef SetTextColor(Hdc dc, ColorRef color);
ColorRef SetBkColor(Hdc dc, ColorRef color);
constexpr std::uint32_t kDtCenter = 0x1;
constexpr std::uint32_t kDtVCenter = 0x4;
constexpr std::uint32_t kDtSingleLine = 0x20;
// Draws `text` (`length` characters, -1: up to its terminator) in `rect` with the
// selected font, clipped to `rect`. A line feed starts a new line unless kDtSingleLine.
// Returns the height of the text drawn, 0 on failure.
int DrawText(Hdc dc, const char16_t* text, int length, Rect* rect, std::uint32_t format);

// Block copies; only 0x00CC0020 (plain source copy) is supported.
constexpr std::uint32_t kSrcCopy = 0x00CC0020;
bool BitBlt(Hdc dst, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
            Hdc src, std::int32_t srcX, std::int32_t srcY, std::uint32_t rop);
bool StretchBlt(Hdc dst, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                Hdc src, std::int32_t srcX, std::int32_t srcY, std::int32_t srcWidth,
                std::int32_t srcHeight, std::uint32_t rop);

// Warms up fontconfig and Pango at start (the first text costs tens of milliseconds).
void WarmUpText();
// The same on a thread of its own, so that the start goes on meanwhile (the first text
// waits for it); FinishTextWarmUp waits for that thread, as the program's end does.
void StartTextWarmUp();
void FinishTextWarmUp();

// Device-independent bitmap files (.bmp), decoded by SDL2's loader behind a header check:
// a file that lies about its size, or whose pixels would pass the allocation limit
// (64 Mi pixels), is refused with a reason before any decoding. kNoHandle on failure;
// *reason (may be null) then says why.
Hgdiobj LoadBitmapFile(const char* hostPath, std::string* reason);
// The device-path form: "\FlashDisk\..." under the device root (paths.h).
Hgdiobj LoadBitmapDevicePath(const char16_t* devicePath);

}  // namespace plat
