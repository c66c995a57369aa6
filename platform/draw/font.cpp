#include "platform/draw/font.h"

#include <memory>
#include <thread>

#include "platform/base/text_convert.h"

namespace plat {
namespace draw {
namespace {

// One font map for the process: Pango's default one is per thread.
PangoFontMap* FontMap() {
  static PangoFontMap* map = pango_cairo_font_map_new();
  return map;
}

constexpr double kDefaultCharHeight = 14.0;  // pixels, for a height of 0
constexpr int kQualityAntialiased = 4;
constexpr int kQualityClearType = 5;
constexpr int kQualityClearTypeNatural = 6;

// Ascent plus descent of the family per pixel of em, to turn a cell height (a positive
// LogFont height) into the em size Pango takes.
double CellPerEm(PangoContext* context, PangoFontDescription* description) {
  // The ratio is measured at a 1000-pixel em and divided back: ascent plus descent of 1200 pixels
  // give 1.2, so a cell height of 24 becomes an em of 20. A font without metrics counts as 1.0,
  // which keeps the caller's division away from zero.
  constexpr double kProbe = 1000.0;
  PangoFontDescription* probe = pango_font_description_copy(description);
  pango_font_description_set_absolute_size(probe, kProbe * PANGO_SCALE);
  PangoFontMetrics* metrics = pango_context_get_metrics(context, probe, nullptr);
  double cell = 0;
  if (metrics) {
    cell = static_cast<double>(pango_font_metrics_get_ascent(metrics) +
                               pango_font_metrics_get_descent(metrics)) /
           PANGO_SCALE;
    pango_font_metrics_unref(metrics);
  }
  pango_font_description_free(probe);
  return cell > 0 ? cell / kProbe : 1.0;
}

}  // namespace

std::mutex& TextMutex() {
  static std::mutex mutex;
  return mutex;
}

FontData::~FontData() {
  if (layout) g_object_unref(layout);
  if (context) g_object_unref(context);
  if (description) pango_font_description_free(description);
}

std::unique_ptr<FontData> MakeFontData(const LogFont& font) {
  std::lock_guard<std::mutex> lock(TextMutex());
  auto data = std::make_unique<FontData>();
  data->context = pango_font_map_create_context(FontMap());
  if (!data->context) return nullptr;

  // A name that fills all 32 units has no terminator, so the scan also stops at the array's end.
  std::size_t faceLength = 0;
  while (faceLength < 32 && font.faceName[faceLength] != 0) ++faceLength;
  std::string family;
  ToUtf8(std::u16string_view(font.faceName, faceLength), &family);
  if (family.empty()) ToUtf8(kSystemFontFace, &family);

  data->description = pango_font_description_new();
  pango_font_description_set_family(data->description, family.c_str());
  // Zero or less means normal weight; other values are clamped to 100..1000, so 50 becomes 100 and
  // 1200 becomes 1000.
  int weight = font.weight <= 0 ? 400 : font.weight;
  if (weight < 100) weight = 100;
  if (weight > 1000) weight = 1000;
  pango_font_description_set_weight(data->description, static_cast<PangoWeight>(weight));
  pango_font_description_set_style(data->description,
                                   font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);

  // Negative: character height (em) in pixels; positive: cell height; 0: the default.
  double em = kDefaultCharHeight;
  if (font.height < 0) {
    // Widened before the sign change, since the lowest 32-bit value has no positive counterpart.
    em = -static_cast<double>(font.height);
  } else if (font.height > 0) {
    pango_font_description_set_absolute_size(data->description, 16.0 * PANGO_SCALE);
    em = font.height / CellPerEm(data->context, data->description);
  }
  // At the cap the size is 16384 * 1024 = 16,777,216 Pango units, well inside an int.
  if (em > 16384) em = 16384;  // beyond any screen; keeps Pango's units in range
  pango_font_description_set_absolute_size(data->description, em * PANGO_SCALE);

  cairo_font_options_t* options = cairo_font_options_create();
  bool smooth = font.quality == kQualityAntialiased || font.quality == kQualityClearType ||
                font.quality == kQualityClearTypeNatural;
  cairo_font_options_set_antialias(options, smooth ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  pango_cairo_context_set_font_options(data->context, options);
  cairo_font_options_destroy(options);

  data->layout = pango_layout_new(data->context);
  pango_layout_set_font_description(data->layout, data->description);
  data->underline = font.underline != 0;
  data->strikeOut = font.strikeOut != 0;
  // Attributes are attached only when needed, because BuildGlyphMask refuses a layout that has an
  // attribute list. The list owns what is inserted, and the layout takes its own reference before
  // ours is dropped.
  if (data->underline || data->strikeOut) {
    PangoAttrList* attrs = pango_attr_list_new();
    if (data->underline)
      pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (data->strikeOut) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(data->layout, attrs);
    pango_attr_list_unref(attrs);
  }
  return data;
}

std::string ResolvedFaceName(FontData& font) {
  std::lock_guard<std::mutex> lock(TextMutex());
  // The loaded font is a reference to give back; face and family are borrowed from it, so the name
  // is copied out first.
  PangoFont* loaded = pango_context_load_font(font.context, font.description);
  if (!loaded) return {};
  std::string name;
  if (PangoFontFace* face = pango_font_get_face(loaded)) {
    // Pango names the face by its style within the family: "Condensed Bold".
    name = pango_font_family_get_name(pango_font_face_get_family(face));
    name += ' ';
    name += pango_font_face_get_face_name(face);
  }
  g_object_unref(loaded);
  return name;
}

}  // namespace draw

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_DRAW_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(ORV_DRAW_ASAN)
// Pango 1.50 loses fontconfig patterns of its font-matching thread; the leak checker
// would report them in every program that draws text.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libpangoft2-1.0.so\n";
}
#endif

void WarmUpText() {
  std::unique_ptr<draw::FontData> font;
  {
    LogFont system{};
    // A negative height is an em size, so no metrics probe is needed; the empty face name selects
    // the system family.
    system.height = -16;
    font = draw::MakeFontData(system);
  }
  if (!font) return;
  // Locked only now: MakeFontData took and released the same non-recursive mutex above.
  std::lock_guard<std::mutex> lock(draw::TextMutex());
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 64, 32);
  cairo_t* cr = cairo_create(surface);
  pango_cairo_show_layout(
      cr, font->shaped.Get(font->layout, "Ag 0123", false, PANGO_ALIGN_LEFT).layout);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

namespace {

// The warm-up's thread; a program that ends before it does waits for it here.
struct WarmUpThread {
  std::thread thread;
  ~WarmUpThread() { Finish(); }
  void Finish() {
    if (thread.joinable()) thread.join();
  }
};

WarmUpThread& WarmUp() {
  static WarmUpThread warmUp;
  return warmUp;
}

}  // namespace

void StartTextWarmUp() {
  WarmUpThread& warmUp = WarmUp();
  if (!warmUp.thread.joinable()) warmUp.thread = std::thread(WarmUpText);
}

void FinishTextWarmUp() {
  WarmUp().Finish();
}

}  // namespace plat
