/*
 * Draws simple texts from a stored 8-bit coverage mask in integer arithmetic, giving the pixels
 * Pango and Cairo would. BuildGlyphMask renders a layout once, then MatchesPango draws it both
 * ways, and only a mask that agrees in every pixel becomes usable. DrawGlyphMask blends the mask
 * onto a PixelTarget and caches in it the results for the last pair of colours, so drawing also
 * writes to the mask and threads must not share one unguarded. Colours need 0xFF in the top byte,
 * which the blending reads as alpha.
 */
#include "platform/draw/glyph_mask.h"

#include <cstring>

namespace plat::draw {
namespace {

// Pixels around the ink box that the mask also holds, and around the mask that the check
// looks at, so that a glyph reaching past its ink extents is noticed.
constexpr std::int32_t kMaskMargin = 2;
constexpr std::int32_t kCheckMargin = 4;
// A mask costs five bytes a pixel (its coverage and its picture over the background).
constexpr std::int64_t kMaxMaskPixels = std::int64_t{1} << 18;

// The colours the check draws with: every channel differs, so every rounding shows.
constexpr std::uint32_t kCheckText = 0xFF2080E0u;
constexpr std::uint32_t kCheckBack = 0xFFD06010u;

// x · a / 255 per byte, rounded as pixman rounds.
std::uint32_t MulBytes(std::uint32_t x, std::uint32_t a) {
  // Two channels share a word in 16-bit lanes; 255 * 255 plus the rounding terms stays below
  // 65536, so neither spills into the other. For 200 through 128: 25600 + 128 = 25728, adding
  // 25728 >> 8 = 100 gives 25828, and the last shift by 8 gives 100.
  std::uint32_t rb = (x & 0x00FF00FFu) * a + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  std::uint32_t ag = ((x >> 8) & 0x00FF00FFu) * a + 0x00800080u;
  ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return rb | ag;
}

// x + y per byte, saturated at 255.
std::uint32_t AddBytes(std::uint32_t x, std::uint32_t y) {
  std::uint32_t rb = (x & 0x00FF00FFu) + (y & 0x00FF00FFu);
  // Bit 8 of a lane is its carry. 200 + 100 = 0x12C has it, so 0x100 - 1 = 0xFF is ORed in and the
  // byte becomes 255; without a carry only bit 8 is set, which the final mask removes.
  rb |= 0x01000100u - ((rb >> 8) & 0x00010001u);
  std::uint32_t ag = ((x >> 8) & 0x00FF00FFu) + ((y >> 8) & 0x00FF00FFu);
  ag |= 0x01000100u - ((ag >> 8) & 0x00010001u);
  return (rb & 0x00FF00FFu) | ((ag & 0x00FF00FFu) << 8);
}

// The solid colour `text` through coverage m, OVER the pixel `dest`.
std::uint32_t Over(std::uint32_t text, std::uint32_t m, std::uint32_t dest) {
  // Scaling the opaque colour scales its alpha too, so at m = 128 the destination keeps 255 - 128
  // = 127 parts.
  const std::uint32_t source = MulBytes(text, m);
  return AddBytes(source, MulBytes(dest, 255u - (source >> 24)));
}

bool Drawable(PangoLayout* layout) {
  if (pango_layout_get_attributes(layout) != nullptr) return false;
  if (pango_layout_get_line_count(layout) > 1) return false;
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
  // A line without runs paints nothing, so an all-zero mask serves it.
  if (!line || !line->runs) return true;
  if (line->runs->next) return false;
  const auto* run = static_cast<const PangoGlyphItem*>(line->runs->data);
  for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
    if (run->glyphs->glyphs[i].glyph & PANGO_GLYPH_UNKNOWN_FLAG) return false;
  }
  return true;
}

// Draws `layout` with Pango and from `mask` onto two surfaces of the check colours; true
// when they agree in every pixel.
bool MatchesPango(PangoLayout* layout, GlyphMask& mask) {
  const int w = mask.width + 2 * kCheckMargin, h = mask.height + 2 * kCheckMargin;
  cairo_surface_t* byPango = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_surface_t* byMask = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  // The layout's origin in both.
  const std::int64_t left = kCheckMargin - mask.x, top = kCheckMargin - mask.y;
  const Box all{0, 0, w, h};
  bool same = false;
  if (cairo_surface_status(byPango) == CAIRO_STATUS_SUCCESS &&
      cairo_surface_status(byMask) == CAIRO_STATUS_SUCCESS) {
    {
      PixelTarget px(byPango, 0, 0, all);
      px.Fill(all, kCheckBack);
    }
    cairo_t* cr = cairo_create(byPango);
    cairo_set_source_rgb(cr, ((kCheckText >> 16) & 0xFF) / 255.0,
                         ((kCheckText >> 8) & 0xFF) / 255.0, (kCheckText & 0xFF) / 255.0);
    cairo_move_to(cr, static_cast<double>(left), static_cast<double>(top));
    pango_cairo_show_layout(cr, layout);
    cairo_destroy(cr);
    cairo_surface_flush(byPango);
    {
      PixelTarget px(byMask, 0, 0, all);
      px.Fill(all, kCheckBack);
      // The empty `filled` box sends every row through compositing, which reads the destination.
      DrawGlyphMask(px, mask, left, top, kCheckText, kCheckBack, Box{});
    }
    cairo_surface_flush(byMask);
    const int stride = cairo_image_surface_get_stride(byPango);
    // Whole rows are compared, including the unused top byte of each RGB24 pixel.
    same = stride == cairo_image_surface_get_stride(byMask) &&
           std::memcmp(cairo_image_surface_get_data(byPango), cairo_image_surface_get_data(byMask),
                       static_cast<std::size_t>(stride) * static_cast<std::size_t>(h)) == 0;
  }
  cairo_surface_destroy(byPango);
  cairo_surface_destroy(byMask);
  return same;
}

}  // namespace

bool BuildGlyphMask(PangoLayout* layout, const PangoRectangle& ink, GlyphMask* mask) {
  mask->Reset();
  // Set before any refusal, so a failed attempt can be told from none.
  mask->tried = true;
  if (!Drawable(layout)) return false;
  const std::int64_t width = std::int64_t{ink.width} + 2 * kMaskMargin;
  const std::int64_t height = std::int64_t{ink.height} + 2 * kMaskMargin;
  // The limit is 262,144 pixels, as in 512 x 512. Ink of 1000 x 20 needs 1004 x 24 = 24,096; empty
  // ink still gives a 4 x 4 mask.
  if (width <= 0 || height <= 0 || width * height > kMaxMaskPixels) return false;
  mask->x = ink.x - kMaskMargin;
  mask->y = ink.y - kMaskMargin;
  mask->width = static_cast<std::int32_t>(width);
  mask->height = static_cast<std::int32_t>(height);
  // Cairo pads A8 rows to four bytes, so a width of 21 has a stride of 24.
  mask->stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, mask->width);
  mask->coverage.assign(static_cast<std::size_t>(mask->stride) * mask->height, 0);

  // The surface writes straight into `coverage`, which must not be resized before the finish
  // below.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      mask->coverage.data(), CAIRO_FORMAT_A8, mask->width, mask->height, mask->stride);
  cairo_t* cr = cairo_create(surface);
  cairo_move_to(cr, -static_cast<double>(mask->x), -static_cast<double>(mask->y));
  pango_cairo_show_layout(cr, layout);  // opaque black OVER nothing: the coverage itself
  const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  mask->usable = drawn && MatchesPango(layout, *mask);
  return mask->usable;
}

void DrawGlyphMask(PixelTarget& px, GlyphMask& mask, std::int64_t left, std::int64_t top,
                   std::uint32_t text, std::uint32_t back, const Box& filled) {
  if (!px.Valid()) return;
  const Box box{left + mask.x, top + mask.y, left + mask.x + mask.width,
                top + mask.y + mask.height};
  const Box visible = Intersect(box, px.clip());
  if (visible.Empty()) return;
  // Rebuilt only for a new colour pair; the coverage is then turned into ready pixels, packed by
  // width rather than by stride.
  if (!mask.lutValid || mask.lutText != text || mask.lutBack != back) {
    for (std::uint32_t m = 0; m < 256; ++m) mask.overBack[m] = Over(text, m, back);
    mask.overBackBox.resize(static_cast<std::size_t>(mask.width) * mask.height);
    for (std::int32_t y = 0; y < mask.height; ++y) {
      const std::uint8_t* cover = mask.coverage.data() + std::size_t{1} * y * mask.stride;
      std::uint32_t* out = mask.overBackBox.data() + std::size_t{1} * y * mask.width;
      for (std::int32_t x = 0; x < mask.width; ++x) out[x] = mask.overBack[cover[x]];
    }
    mask.lutText = text;
    mask.lutBack = back;
    mask.lutValid = true;
  }
  const Box copied = Intersect(visible, filled);
  for (std::int64_t y = visible.top; y < visible.bottom; ++y) {
    const std::size_t at = static_cast<std::size_t>((y - box.top) * mask.width);
    const std::uint8_t* cover = mask.coverage.data() + (y - box.top) * mask.stride;
    std::uint32_t* out = px.Row(y);
    auto composite = [&](std::int64_t from, std::int64_t to) {
      for (std::int64_t x = from; x < to; ++x) {
        const std::uint32_t m = cover[x - box.left];
        if (m == 255) {
          out[x] = text;
        } else if (m != 0) {
          const std::uint32_t dest = out[x];
          // The table holds only results over `back`; over anything else the pixel is blended
          // afresh.
          out[x] = dest == back ? mask.overBack[m] : Over(text, m, dest);
        }
      }
    };
    // An empty overlap may have its right edge before its left, which as a memcpy length would
    // wrap to a huge size.
    if (y < copied.top || y >= copied.bottom || copied.Empty()) {
      composite(visible.left, visible.right);
      continue;
    }
    composite(visible.left, copied.left);
    // This writes uncovered pixels as background too, so `filled` must already hold `back`
    // throughout. With 10..50 visible and 20..40 filled, 10..20 and 40..50 are blended and 20..40
    // is copied.
    std::memcpy(out + copied.left, mask.overBackBox.data() + at + (copied.left - box.left),
                static_cast<std::size_t>(copied.right - copied.left) * sizeof(std::uint32_t));
    composite(copied.right, visible.right);
  }
  px.Touch(visible);
}

}  // namespace plat::draw
