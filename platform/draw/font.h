// The Pango side of a font object: its description, a context with the font's
// antialiasing and a layout that is reused for every text drawn with the font.
#pragma once
#include <pango/pangocairo.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/draw/draw.h"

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
  PangoLayout* layout = nullptr;
  bool underline = false;
  bool strikeOut = false;
  // What the layout holds now, so that a repeated text is not laid out again.
  std::string text;
  bool singleLine = false;
  PangoAlignment alignment = PANGO_ALIGN_LEFT;
  bool laidOut = false;
};

// Builds the Pango side of a logical font; null when Pango cannot make one.
std::unique_ptr<FontData> MakeFontData(const LogFont& font);

// The layout of `font` holding `utf8`, laid out with the given line mode and alignment.
// Callers hold TextMutex().
PangoLayout* PrepareLayout(FontData& font, std::string_view utf8, bool singleLine,
                           PangoAlignment alignment);

// The face fontconfig actually chose for `font`, family and style ("DejaVu Sans
// Condensed Bold"); empty when Pango loads none. A missing family is replaced silently,
// so this is the way to learn what a font really is.
std::string ResolvedFaceName(FontData& font);

// Pango and fontconfig are used from one thread at a time.
std::mutex& TextMutex();

// Appends the UTF-8 form of `length` UTF-16 units to `out` (cleared first); unpaired
// surrogates become U+FFFD and NUL ends the text. Reuses `out`'s storage.
void Utf16ToUtf8(const char16_t* text, std::size_t length, std::string* out);

}  // namespace plat::draw
