// The texts one font has shaped lately, so that a text drawn again (the gesture panel's
// title and labels, a window's caption) is neither laid out nor rendered again. Held by
// the font, so deleting the font object drops them; bounded to a few entries, the least
// recently used giving way to a new text. Callers hold TextMutex().
#pragma once
#include <pango/pangocairo.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw/glyph_mask.h"

namespace plat::draw {

struct ShapedText {
  std::string text;
  bool singleLine = false;
  PangoAlignment alignment = PANGO_ALIGN_LEFT;
  PangoLayout* layout = nullptr;  // owned
  // In pixels from the layout's origin: the extents and each line's character cells.
  PangoRectangle ink{}, logical{};
  std::vector<PangoRectangle> lines;
  std::uint32_t draws = 0;  // since it was laid out
  std::uint64_t lastUse = 0;
  GlyphMask mask;  // built at the second draw
};

class TextLayouts {
 public:
  static constexpr std::size_t kCapacity = 16;

  TextLayouts() = default;
  ~TextLayouts();
  TextLayouts(const TextLayouts&) = delete;
  TextLayouts& operator=(const TextLayouts&) = delete;

  // `utf8` laid out in the given line mode and alignment with the font description and
  // attributes of `prototype`: the held entry, or a new one in place of the least
  // recently used (whose storage it reuses).
  ShapedText& Get(PangoLayout* prototype, std::string_view utf8, bool singleLine,
                  PangoAlignment alignment);

 private:
  std::array<ShapedText, kCapacity> entries_;
  std::uint64_t clock_ = 0;
};

}  // namespace plat::draw
