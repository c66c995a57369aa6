// The coverage of a shaped text's glyphs, rendered once into an 8-bit mask and then put
// onto a surface in the text colour with the arithmetic of Cairo's own glyph compositing
// (an OVER of a solid colour through an 8-bit mask), so that a text drawn from its mask
// is pixel for pixel the text that Pango draws.
#pragma once
#include <pango/pangocairo.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/draw/pixel_target.h"

namespace plat::draw {

struct GlyphMask {
  // Cleared when the text is laid out again.
  void Reset() { tried = usable = lutValid = false; }

  bool tried = false;   // BuildGlyphMask has run since the text was laid out
  bool usable = false;  // the mask reproduces the text exactly
  // The mask's box, in pixels from the layout's origin; `stride` bytes per row.
  std::int32_t x = 0, y = 0, width = 0, height = 0, stride = 0;
  std::vector<std::uint8_t> coverage;
  // For the colours of the last draw: the pixel each coverage gives over the background,
  // and the mask's box as it looks drawn over the background.
  bool lutValid = false;
  std::uint32_t lutText = 0, lutBack = 0;
  std::array<std::uint32_t, 256> overBack{};
  std::vector<std::uint32_t> overBackBox;
};

// Renders the glyphs of `layout` (whose ink extents in pixels are `ink`) into `mask`.
// True when the mask draws the text exactly: one line of one run of known glyphs, no
// underline or strike-out (drawn as separate shapes), within the size limit, and checked
// against Pango's own drawing. Otherwise the text is to be drawn by Pango.
bool BuildGlyphMask(PangoLayout* layout, const PangoRectangle& ink, GlyphMask* mask);

// Composites the glyphs in `text` (an opaque surface pixel) onto `px` within its clip, the
// layout's origin at surface pixel (left, top). `back` is the background colour and
// `filled` the box (in surface pixels) that was just filled with it, the text's cells:
// there the result is copied from the mask's picture over the background, elsewhere
// (ink beyond the cells) it is composited pixel by pixel.
void DrawGlyphMask(PixelTarget& px, GlyphMask& mask, std::int64_t left, std::int64_t top,
                   std::uint32_t text, std::uint32_t back, const Box& filled);

}  // namespace plat::draw
