// Texts a font has shaped before: drawn again from the kept layout and glyph mask, they
// are pixel for pixel what Pango drew the first time, whatever the colours, clip and
// surroundings; the mask is used where it can be exact and refused where it cannot.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "platform/draw/draw.h"
#include "platform/draw/font.h"
#include "platform/draw/surface.h"
#include "tests/platform/draw/draw_fixture.h"

namespace {

using draw_test::MemCanvas;
constexpr std::uint32_t kCentred = plat::kDtCenter | plat::kDtVCenter;

plat::LogFont Font(std::int32_t height, std::int32_t weight, std::uint8_t quality,
                   bool italic = false, bool underline = false) {
  plat::LogFont lf{};
  plat::GetObject(plat::GetStockObject(plat::kStockSystemFont), sizeof(lf), &lf);
  lf.height = height;
  lf.weight = weight;
  lf.quality = quality;
  lf.italic = italic;
  lf.underline = underline;
  return lf;
}

std::vector<std::uint32_t> Pixels(const MemCanvas& canvas) {
  cairo_surface_t* surface = plat::DCSurface(canvas.dc());
  cairo_surface_flush(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(canvas.width()) * canvas.height());
  for (int y = 0; y < canvas.height(); ++y)
    std::memcpy(out.data() + static_cast<std::size_t>(y) * canvas.width(),
                cairo_image_surface_get_data(surface) + y * stride,
                static_cast<std::size_t>(canvas.width()) * 4);
  return out;
}

int Differences(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  int n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

struct RepeatCase {
  const char* what;
  plat::LogFont font;
  const char16_t* text;
  plat::Rect box;
  std::uint32_t format;
  plat::ColorRef text1, text2, cell;
};

// The panel's fonts and texts, and the cases around them that a mask could get wrong.
const RepeatCase kRepeatCases[] = {
    {"panel label",
     Font(-25, 700, 5),
     u"DOUBLESELECT",
     {20, 20, 220, 60},
     kCentred,
     0x999999,
     0x0000FF,
     0xC0C0C0},
    {"panel title",
     Font(-16, 700, 5),
     u"Win CE7 Gestures",
     {20, 20, 220, 46},
     kCentred,
     0xC0C0C0,
     0x00FF00,
     0x404040},
    {"aliased", Font(-20, 400, 0), u"SCROLL ^", {10, 10, 200, 50}, 0, 0x000000, 0xFFFFFF, 0x808080},
    {"italic ink over the paper beside the cells",
     Font(-40, 400, 5, true),
     u"fWf",
     {30, 10, 200, 70},
     0,
     0x102030,
     0xF0E0D0,
     0x00FFFF},
    {"clipped by its rectangle",
     Font(-60, 700, 5),
     u"WWWW",
     {100, 30, 130, 55},
     kCentred,
     0xFF0000,
     0x00FF00,
     0x0000FF},
    {"partly off the surface",
     Font(-30, 400, 5),
     u"HOLD",
     {-25, -12, 60, 20},
     0,
     0x336699,
     0x996633,
     0xFFFFFF},
    {"underlined: Pango draws it every time",
     Font(-25, 400, 5, false, true),
     u"PAN",
     {20, 20, 220, 60},
     kCentred,
     0x0000FF,
     0x00FFFF,
     0xEEEEEE},
    {"two lines: Pango draws it every time",
     Font(-20, 400, 5),
     u"A\nB",
     {10, 5, 100, 70},
     kCentred,
     0x000000,
     0x0000FF,
     0xFFFF00},
};

void PrintTo(const RepeatCase& c, std::ostream* os) { *os << c.what; }

class TextRepeatTest : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(TextRepeatTest, DrawnAgainIsTheSamePicture) {
  const RepeatCase& c = GetParam();
  MemCanvas canvas(240, 80);
  auto draw = [&](plat::Hgdiobj font, plat::ColorRef color) {
    canvas.Clear(0xFFFFFF);
    const plat::Hgdiobj earlier = plat::SelectObject(canvas.dc(), font);
    plat::SetTextColor(canvas.dc(), color);
    plat::SetBkColor(canvas.dc(), c.cell);
    plat::Rect box = c.box;
    plat::DrawText(canvas.dc(), c.text, -1, &box, c.format);
    plat::SelectObject(canvas.dc(), earlier);
    return Pixels(canvas);
  };
  canvas.Clear(0xFFFFFF);
  const std::vector<std::uint32_t> blank = Pixels(canvas);
  const plat::Hgdiobj font = plat::CreateFontIndirect(&c.font);
  const std::vector<std::uint32_t> first = draw(font, c.text1);
  ASSERT_NE(Differences(first, blank), 0) << "the text left no mark";
  for (int again = 2; again <= 3; ++again)
    EXPECT_EQ(Differences(draw(font, c.text1), first), 0) << "draw " << again;
  // Another colour with the kept mask, against a new font object's first drawing of it.
  const std::vector<std::uint32_t> recoloured = draw(font, c.text2);
  const plat::Hgdiobj fresh = plat::CreateFontIndirect(&c.font);
  EXPECT_EQ(Differences(recoloured, draw(fresh, c.text2)), 0);
  plat::DeleteObject(fresh);
  plat::DeleteObject(font);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextRepeatTest, ::testing::ValuesIn(kRepeatCases),
                         [](const ::testing::TestParamInfo<RepeatCase>& info) {
                           std::string name;
                           for (const char* p = info.param.what; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

// Which texts get a mask, checked on the Pango side of a font directly.
TEST(GlyphMaskTest, MaskOnlyWhereItIsExact) {
  struct {
    plat::LogFont font;
    const char* utf8;
    bool masked;
  } cases[] = {
      {Font(-25, 700, 5), "DOUBLESELECT", true},
      {Font(-16, 700, 0), "Win CE7 Gestures", true},
      {Font(-25, 400, 5, false, true), "PAN", false},  // underline: a shape of its own
      {Font(-25, 400, 5), "A\nB", false},              // two lines
      {Font(-25, 400, 5), "\xEE\x80\x80", false},      // U+E000: no glyph, a hex box
      {Font(-25, 400, 5), "A \xD7\x90", false},        // Latin and Hebrew: two runs
      {Font(-4000, 400, 5), "WWWW", false},            // beyond the mask size limit
  };
  for (const auto& c : cases) {
    std::unique_ptr<plat::draw::FontData> font = plat::draw::MakeFontData(c.font);
    ASSERT_TRUE(font);
    std::lock_guard<std::mutex> lock(plat::draw::TextMutex());
    plat::draw::ShapedText& shaped =
        font->shaped.Get(font->layout, c.utf8, false, PANGO_ALIGN_LEFT);
    EXPECT_EQ(plat::draw::BuildGlyphMask(shaped.layout, shaped.ink, &shaped.mask), c.masked)
        << c.utf8;
  }
}

// The kept layouts are bounded: more texts than it holds, each drawn twice in a row (the
// second time from its mask), round after round so that every one is evicted and laid
// out again, always give the text's first picture.
TEST(TextLayoutsTest, EvictedTextsReturnCorrectly) {
  const plat::LogFont lf = Font(-20, 400, 5);
  const plat::Hgdiobj font = plat::CreateFontIndirect(&lf);
  MemCanvas canvas(200, 40);
  const plat::Hgdiobj earlier = plat::SelectObject(canvas.dc(), font);
  auto draw = [&](const std::u16string& text) {
    canvas.Clear(0xFFFFFF);
    plat::Rect box{0, 0, 200, 40};
    plat::DrawText(canvas.dc(), text.c_str(), -1, &box, 0);
    return Pixels(canvas);
  };
  std::vector<std::vector<std::uint32_t>> firsts;
  const std::size_t texts = plat::draw::TextLayouts::kCapacity + 4;
  for (int round = 0; round < 3; ++round) {
    for (std::size_t i = 0; i < texts; ++i) {
      const std::u16string text = u"Label " + std::u16string(1, static_cast<char16_t>(u'A' + i));
      if (round == 0) firsts.push_back(draw(text));
      for (int again = round == 0 ? 1 : 0; again < 2; ++again)
        EXPECT_EQ(Differences(draw(text), firsts[i]), 0) << "round " << round << ", text " << i;
    }
  }
  EXPECT_NE(Differences(firsts[0], firsts[1]), 0);
  plat::SelectObject(canvas.dc(), earlier);
  plat::DeleteObject(font);
}

}  // namespace
