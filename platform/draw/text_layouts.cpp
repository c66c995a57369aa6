/*
 * Caches laid-out texts with their extents and line boxes. Get looks for the same text, line mode
 * and alignment, and otherwise lays the text out in the least recently used entry, so a returned
 * reference may later hold another text.
 */
#include "platform/draw/text_layouts.h"

namespace plat::draw {

TextLayouts::~TextLayouts() {
  for (ShapedText& entry : entries_) {
    if (entry.layout) g_object_unref(entry.layout);
  }
}

ShapedText& TextLayouts::Get(PangoLayout* prototype, std::string_view utf8, bool singleLine,
                             PangoAlignment alignment) {
  ++clock_;
  ShapedText* oldest = &entries_[0];
  for (ShapedText& entry : entries_) {
    if (entry.layout && entry.singleLine == singleLine && entry.alignment == alignment &&
        entry.text == utf8) {
      entry.lastUse = clock_;
      return entry;
    }
    if (entry.lastUse < oldest->lastUse) oldest = &entry;
  }

  ShapedText& entry = *oldest;
  // The prototype is not part of the match and is copied once per entry, so one cache must keep to
  // one prototype.
  if (!entry.layout) entry.layout = pango_layout_copy(prototype);
  entry.text.assign(utf8.data(), utf8.size());
  entry.singleLine = singleLine;
  entry.alignment = alignment;
  pango_layout_set_single_paragraph_mode(entry.layout, singleLine);
  pango_layout_set_alignment(entry.layout, alignment);
  pango_layout_set_text(entry.layout, entry.text.data(), static_cast<int>(entry.text.size()));
  pango_layout_get_pixel_extents(entry.layout, &entry.ink, &entry.logical);
  entry.lines.clear();
  PangoLayoutIter* iter = pango_layout_get_iter(entry.layout);
  do {
    PangoRectangle line;
    pango_layout_iter_get_line_extents(iter, nullptr, &line);
    // Passed as the inclusive rectangle, the line box is rounded outward to whole pixels.
    pango_extents_to_pixels(&line, nullptr);
    entry.lines.push_back(line);
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  // The old mask shows the replaced text; DrawText builds a new one on the second draw.
  entry.draws = 0;
  entry.mask.Reset();
  entry.lastUse = clock_;
  return entry;
}

}  // namespace plat::draw
