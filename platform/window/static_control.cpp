/*
 * Paints a text control: a paint message fills the client area with the class brush, draws the
 * window title over it and puts the context's font and colours back, while other messages go to
 * DefWindowProc. The title is read from the window record at paint time, so changed text shows at
 * the next paint.
 */
#include "platform/window/static_control.h"

#include "platform/draw/draw.h"
#include "platform/window/window_class.h"
#include "platform/window/window_tree.h"

namespace plat {

constexpr ColorRef kStaticTextColor = Rgb(0, 0, 0);
constexpr ColorRef kStaticBackColor = Rgb(255, 255, 255);

LResult StaticWindowProc(Hwnd window, std::uint32_t message, WParam wParam, LParam lParam) {
  if (message != kWmPaint) return DefWindowProc(window, message, wParam, lParam);
  std::shared_ptr<Window> w = LookupWindow(window);
  PaintStruct paint{};
  const Hdc dc = BeginPaint(window, &paint);
  if (!w || dc == kNoHandle) return 0;
  Rect client{0, 0, w->frame.clientWidth, w->frame.clientHeight};
  FillRect(dc, &client, w->windowClass->background);
  // Each of these calls returns the value it replaces, kept so that the context can be restored
  // before EndPaint.
  const Hgdiobj oldFont = SelectObject(dc, GetStockObject(kStockSystemFont));
  const ColorRef oldText = SetTextColor(dc, kStaticTextColor);
  const ColorRef oldBk = SetBkColor(dc, kStaticBackColor);
  if (!w->title.empty()) {
    DrawText(dc, w->title.c_str(), static_cast<int>(w->title.size()), &client,
             (w->style & kSsCenter) ? kDtCenter : 0);
  }
  SetBkColor(dc, oldBk);
  SetTextColor(dc, oldText);
  if (oldFont != kNoHandle) SelectObject(dc, oldFont);
  EndPaint(window, &paint);
  return 0;
}

}  // namespace plat
