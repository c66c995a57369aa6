// DrawText: Pango lays the text out with the selected font (once per text, kept by the
// font); the character cells of each line are filled with the text background colour
// (text is always opaque), then the glyphs are drawn, all clipped to the rectangle and
// the context's clip.
#include <string>

#include "platform/base/error.h"
#include "platform/base/fault.h"
#include "platform/base/text.h"
#include "platform/base/text_convert.h"
#include "platform/draw/device_context.h"
#include "platform/draw/font.h"

namespace plat {

namespace {

constexpr std::uint32_t kDtRight = 0x2;
constexpr std::uint32_t kDtBottom = 0x8;
constexpr std::uint32_t kDtNoClip = 0x100;
constexpr std::uint32_t kDtCalcRect = 0x400;
constexpr std::size_t kMaxTextLength = 1 << 20;

std::int64_t Place(std::int64_t low, std::int64_t high, std::int64_t size, bool centre, bool far) {
  if (centre) return low + (high - low - size) / 2;
  if (far) return high - size;
  return low;
}

}  // namespace

int DrawText(Hdc dc, const char16_t* text, int length, Rect* rect, std::uint32_t format) {
  std::shared_ptr<draw::DeviceContext> context = draw::LookupDc(dc);
  if (!context) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  if (!rect || (!text && length != 0)) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  std::size_t count = 0;
  if (length < 0) {
    if (StrLength(text, kMaxTextLength, &count) != TextResult::kOk) {
      SetLastError(kErrorInvalidParameter);
      return 0;
    }
  } else {
    count = static_cast<std::size_t>(length);
  }
  TraceCall("DrawText");

  std::lock_guard<std::mutex> lock(draw::TextMutex());
  static std::string utf8;  // reused: no allocation once it has grown
  // The text ends at its first NUL even when the length goes on.
  const std::u16string_view units(text, count);
  ToUtf8(units.substr(0, units.find(char16_t{0})), &utf8);
  if (format & kDtSingleLine) {
    // One line: line ends show as blanks.
    for (char& ch : utf8)
      if (ch == '\n' || ch == '\r') ch = ' ';
  }
  draw::FontData& font = *context->font->font;
  PangoAlignment alignment = (format & kDtCenter)  ? PANGO_ALIGN_CENTER
                             : (format & kDtRight) ? PANGO_ALIGN_RIGHT
                                                   : PANGO_ALIGN_LEFT;
  draw::ShapedText& shaped =
      font.shaped.Get(font.layout, utf8, (format & kDtSingleLine) != 0, alignment);
  const PangoRectangle& ink = shaped.ink;
  const PangoRectangle& logical = shaped.logical;
  int height = logical.height;

  // The block of text in logical coordinates.
  std::int64_t x =
      Place(rect->left, rect->right, logical.width, format & kDtCenter, format & kDtRight);
  std::int64_t y =
      Place(rect->top, rect->bottom, logical.height, format & kDtVCenter, format & kDtBottom);
  if (format & kDtCalcRect) {
    rect->right = static_cast<std::int32_t>(rect->left + std::int64_t{logical.width});
    rect->bottom = static_cast<std::int32_t>(rect->top + std::int64_t{logical.height});
    return height;
  }

  draw::Box clip = context->ClipBox();
  draw::Box area = {
      context->originX + std::int64_t{rect->left}, context->originY + std::int64_t{rect->top},
      context->originX + std::int64_t{rect->right}, context->originY + std::int64_t{rect->bottom}};
  if (!(format & kDtNoClip)) clip = draw::Intersect(clip, area);
  std::int64_t left = context->originX + x - logical.x;
  std::int64_t top = context->originY + y - logical.y;
  draw::Box block{left + logical.x, top + logical.y, left + logical.x + logical.width,
                  top + logical.y + logical.height};
  // Ink may reach outside the logical box (italics, accents).
  draw::Box inkBox{left + ink.x, top + ink.y, left + ink.x + ink.width, top + ink.y + ink.height};
  draw::Box reach{std::min(block.left, inkBox.left), std::min(block.top, inkBox.top),
                  std::max(block.right, inkBox.right), std::max(block.bottom, inkBox.bottom)};
  if (clip.Empty() || draw::Intersect(clip, reach).Empty()) return height;

  // A text drawn before comes from its glyph mask; the first time, Pango draws it.
  if (shaped.draws++ == 1) draw::BuildGlyphMask(shaped.layout, ink, &shaped.mask);
  {
    // Opaque: each line's cells in the background colour.
    context->ApplyLaterFill();
    draw::PixelTarget px(context->Target(), 0, 0, clip);
    const std::uint32_t background = draw::PixelOf(context->bkColor);
    draw::Box cells;
    for (const PangoRectangle& line : shaped.lines) {
      if (line.width > 0) {
        cells = {left + line.x, top + line.y, left + line.x + line.width,
                 top + line.y + line.height};
        px.Fill(cells, background);
      }
    }
    if (shaped.mask.usable && px.Valid()) {
      // A masked text has one line: `cells` now holds the background within the clip.
      draw::DrawGlyphMask(px, shaped.mask, left, top, draw::PixelOf(context->textColor), background,
                          draw::Intersect(cells, px.clip()));
      return height;
    }
  }

  cairo_t* cr = context->Cairo();
  if (!cr) return height;
  // Everything here lies within a text's reach of the clip, so the numbers are small.
  cairo_reset_clip(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, static_cast<double>(clip.left), static_cast<double>(clip.top),
                  static_cast<double>(clip.right - clip.left),
                  static_cast<double>(clip.bottom - clip.top));
  cairo_clip(cr);
  ColorRef c = context->textColor;
  cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                       ((c >> 16) & 0xFF) / 255.0);
  cairo_move_to(cr, static_cast<double>(left), static_cast<double>(top));
  pango_cairo_show_layout(cr, shaped.layout);
  cairo_surface_flush(context->Target());
  // Antialiasing may reach a pixel past the ink box.
  draw::NoteSurfaceWritten(
      context->Target(),
      draw::Intersect(clip, {reach.left - 2, reach.top - 2, reach.right + 2, reach.bottom + 2}));
  return height;
}

}  // namespace plat
