// The DrawingKit (brushes by gesture identifier, 24 bold display fonts), the Canvas and
// the paint that copies the Canvas into the main window.
#include "render/drawing_kit.h"

#include "platform/draw/draw.h"
#include "platform/gesture/gesture.h"
#include "platform/window/window.h"
#include "render/render_state.h"
#include "settings/settings.h"

namespace {

constexpr plat::ColorRef kBlack = 0x000000;
constexpr plat::ColorRef kRed = 0x0000FF;
constexpr std::int32_t kBoldWeight = 700;
constexpr std::uint8_t kClearTypeQuality = 5;
constexpr std::int32_t kPointsPerInch = 72;
constexpr int kDisplayFontCount = 24;

// Display font n (1..24) is 12 + 7 * (n - 1) points high.
constexpr std::int32_t DisplayFontPoints(int n) {
  return 12 + 7 * (n - 1);
}

}  // namespace

bool CreateDrawingKit(RenderState& state) {
  const SettingsRecord& settings = state.settings;
  const plat::Hdc screen = plat::GetDC(plat::kNoHandle);

  for (const GestureKind& kind : kGestureKinds) {
    if (kind.color)
      state.kit.GestureBrushes[kind.id] = plat::CreateSolidBrush(settings.*kind.color);
  }
  state.kit.GestureBrushes[kBlackBrushEntry] = plat::CreateSolidBrush(kBlack);
  state.kit.GestureBrushes[kRedBrushEntry] = plat::CreateSolidBrush(kRed);

  // Every property but height, weight and quality is the system font's.
  plat::LogFont font{};
  plat::GetObject(plat::GetStockObject(plat::kStockSystemFont), sizeof(font), &font);
  font.weight = kBoldWeight;
  font.quality = kClearTypeQuality;
  for (int n = 1; n <= kDisplayFontCount; ++n) {
    const int pixelsPerInch = plat::GetDeviceCaps(screen, plat::kCapLogPixelsY);
    // Negative: a character height (without internal leading) of that many pixels.
    font.height = -plat::MulDiv(DisplayFontPoints(n), pixelsPerInch, kPointsPerInch);
    state.kit.DisplayFonts[n] = plat::CreateFontIndirect(&font);
  }

  if (screen != plat::kNoHandle) plat::ReleaseDC(plat::kNoHandle, screen);
  return true;
}

void DestroyDrawingKit(DrawingKitRecord& kit) {
  for (std::uint32_t g = 0; g < kGestureBrushCount; ++g) {
    if (kit.GestureBrushes[g] == plat::kNoHandle) continue;
    plat::DeleteObject(kit.GestureBrushes[g]);
    kit.GestureBrushes[g] = plat::kNoHandle;
  }
  for (int n = 1; n <= kDisplayFontCount; ++n) {
    if (kit.DisplayFonts[n] == plat::kNoHandle) continue;
    plat::DeleteObject(kit.DisplayFonts[n]);
    kit.DisplayFonts[n] = plat::kNoHandle;
  }
}

void CreateCanvas(RenderState& state) {
  const plat::Hdc screen = plat::GetDC(plat::kNoHandle);
  state.canvas = plat::CreateCompatibleDC(screen);
  // Selected for the whole run; the context's initial bitmap is not kept.
  const plat::Hgdiobj bitmap =
      plat::CreateCompatibleBitmap(screen, state.screen.width, state.screen.height);
  plat::SelectObject(state.canvas, bitmap);
  if (screen != plat::kNoHandle) plat::ReleaseDC(plat::kNoHandle, screen);
}

void DestroyCanvas(RenderState& state) {
  if (state.canvas == plat::kNoHandle) return;
  // A bitmap cannot be deleted while selected: swap in a placeholder first.
  const plat::Hgdiobj tiny = plat::CreateCompatibleBitmap(state.canvas, 1, 1);
  const plat::Hgdiobj bitmap = plat::SelectObject(state.canvas, tiny);
  plat::DeleteDC(state.canvas);
  plat::DeleteObject(bitmap);
  plat::DeleteObject(tiny);
  state.canvas = plat::kNoHandle;
}

plat::LResult PaintFromCanvas(const RenderState& state, plat::Hwnd window, PaintOverlay overlay) {
  plat::PaintStruct paint{};
  const plat::Hdc dc = plat::BeginPaint(window, &paint);
  // Always the whole Canvas, whatever part of the window the request covers.
  plat::BitBlt(dc, 0, 0, state.screen.width, state.screen.height, state.canvas, 0, 0,
               plat::kSrcCopy);
  if (overlay.draw && dc != plat::kNoHandle) overlay.draw(dc, overlay.context);
  plat::EndPaint(window, &paint);
  return 0;
}
