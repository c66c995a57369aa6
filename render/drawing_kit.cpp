// The DrawingKit (brushes by gesture identifier, 24 bold display fonts), the Canvas and
// the paint that copies the Canvas into the main window.
#include "render/drawing_kit.h"

#include "platform/draw/draw.h"
#include "platform/gesture/gesture.h"
#include "platform/window/window.h"
#include "settings/settings.h"

DrawingKitRecord DrawingKit{};
plat::Hdc Canvas = plat::kNoHandle;

namespace {

constexpr plat::ColorRef kBlack = 0x000000;
constexpr plat::ColorRef kRed = 0x0000FF;
constexpr std::int32_t kBoldWeight = 700;
constexpr std::uint8_t kClearTypeQuality = 5;
constexpr std::int32_t kPointsPerInch = 72;
constexpr int kDisplayFontCount = 24;
constexpr int kGestureBrushCount = 14;

// Display font n (1..24) is 12 + 7 * (n - 1) points high.
constexpr std::int32_t DisplayFontPoints(int n) {
  return 12 + 7 * (n - 1);
}

}  // namespace

bool CreateDrawingKit() {
  const plat::Hdc screen = plat::GetDC(plat::kNoHandle);

  struct BrushEntry {
    std::uint32_t entry;
    plat::ColorRef color;
  };
  const BrushEntry brushes[] = {
      {plat::kGidPan, Settings.PANColor},
      {plat::kGidScroll, Settings.SCROLLColor},
      {plat::kGidHold, Settings.HOLDColor},
      {plat::kGidSelect, Settings.SELECTColor},
      {plat::kGidDoubleSelect, Settings.DSELECTColor},
      {plat::kGidDirectManipulation, Settings.DMColor},
      {kBlackBrushEntry, kBlack},
      {kRedBrushEntry, kRed},
  };
  for (const BrushEntry& b : brushes)
    DrawingKit.GestureBrushes[b.entry] = plat::CreateSolidBrush(b.color);

  // Every property but height, weight and quality is the system font's.
  plat::LogFont font{};
  plat::GetObject(plat::GetStockObject(plat::kStockSystemFont), sizeof(font), &font);
  font.weight = kBoldWeight;
  font.quality = kClearTypeQuality;
  for (int n = 1; n <= kDisplayFontCount; ++n) {
    const int pixelsPerInch = plat::GetDeviceCaps(screen, plat::kCapLogPixelsY);
    // Negative: a character height (without internal leading) of that many pixels.
    font.height = -plat::MulDiv(DisplayFontPoints(n), pixelsPerInch, kPointsPerInch);
    DrawingKit.DisplayFonts[n] = plat::CreateFontIndirect(&font);
  }

  if (screen != plat::kNoHandle) plat::ReleaseDC(plat::kNoHandle, screen);
  return true;
}

void DestroyDrawingKit() {
  for (int g = 1; g <= kGestureBrushCount; ++g) {
    if (DrawingKit.GestureBrushes[g] == plat::kNoHandle) continue;
    plat::DeleteObject(DrawingKit.GestureBrushes[g]);
    DrawingKit.GestureBrushes[g] = plat::kNoHandle;
  }
  for (int n = 1; n <= kDisplayFontCount; ++n) {
    if (DrawingKit.DisplayFonts[n] == plat::kNoHandle) continue;
    plat::DeleteObject(DrawingKit.DisplayFonts[n]);
    DrawingKit.DisplayFonts[n] = plat::kNoHandle;
  }
}

void CreateCanvas() {
  const plat::Hdc screen = plat::GetDC(plat::kNoHandle);
  Canvas = plat::CreateCompatibleDC(screen);
  // Selected for the whole run; the context's initial bitmap is not kept.
  const plat::Hgdiobj bitmap = plat::CreateCompatibleBitmap(screen, ScreenWidth, ScreenHeight);
  plat::SelectObject(Canvas, bitmap);
  if (screen != plat::kNoHandle) plat::ReleaseDC(plat::kNoHandle, screen);
}

plat::LResult PaintFromCanvas(plat::Hwnd window, void (*overlay)(plat::Hdc dc)) {
  plat::PaintStruct paint{};
  const plat::Hdc dc = plat::BeginPaint(window, &paint);
  // Always the whole Canvas, whatever part of the window the request covers.
  plat::BitBlt(dc, 0, 0, ScreenWidth, ScreenHeight, Canvas, 0, 0, plat::kSrcCopy);
  if (overlay && dc != plat::kNoHandle) overlay(dc);
  plat::EndPaint(window, &paint);
  return 0;
}
