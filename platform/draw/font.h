// The Pango side of a font object: its description, a context with the font's
// antialiasing, a layout that carries both, and the texts shaped with the font lately.
#pragma once
#include <pango/pangocairo.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/draw/draw.h"
#include "platform/draw/text_layouts.h"

namespace plat::draw {

// The family of the stock system font, and of every font whose face name is empty.
// Condensed, so that the labels of the gesture panel fit the boxes laid out for them
// (fonts-dejavu-extra).
inline constexpr char16_t kSystemFontFace[] = u"DejaVu Sans Condensed";

struct FontData {
  FontData() = default;
  ~FontData();
  FontData(const FontData&) = delete;
  FontData& operator=(const FontData&) = delete;

  PangoFontDescription* description = nullptr;
  PangoContext* context = nullptr;
  PangoLayout* layout = nullptr;  // the prototype of every layout in `shaped`
  bool underline = false;
  bool strikeOut = false;
  TextLayouts shaped;  // guarded by TextMutex()
};

// Builds the Pango side of a logical font; null when Pango cannot make one.
std::unique_ptr<FontData> MakeFontData(const LogFont& font);

// The face fontconfig actually chose for `font`, family and style ("DejaVu Sans
// Condensed Bold"); empty when Pango loads none. A missing family is replaced silently,
// so this is the way to learn what a font really is.
std::string ResolvedFaceName(FontData& font);

// Pango and fontconfig are used from one thread at a time.
std::mutex& TextMutex();

}  // namespace plat::draw
