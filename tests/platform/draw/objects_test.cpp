// Drawing objects and contexts: stock objects, selection, deletion, descriptions,
// device capabilities, MulDiv and failed creations.
#include <cairo.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>

#include "platform/base/fault.h"
#include "platform/base/metrics.h"
#include "platform/draw/draw.h"
#include "platform/draw/font.h"
#include "platform/draw/surface.h"
#include "tests/platform/draw/draw_fixture.h"

namespace {

using draw_test::MemCanvas;
using plat::Hgdiobj;

TEST(StockObjects, BrushesFillWithTheirColoursAndAreStable) {
  MemCanvas canvas(4, 4, 0x123456);
  // Right and bottom are exclusive: this fills columns 0 and 1, the next rectangle columns 2 and
  // 3. The canvas starts in a third colour, so an unfilled half would be noticed.
  plat::Rect r{0, 0, 2, 4};
  ASSERT_NE(plat::FillRect(canvas.dc(), &r, plat::GetStockObject(plat::kStockBlackBrush)), 0);
  r = {2, 0, 4, 4};
  ASSERT_NE(plat::FillRect(canvas.dc(), &r, plat::GetStockObject(plat::kStockWhiteBrush)), 0);
  EXPECT_EQ(canvas.At(0, 0), 0x000000u);
  EXPECT_EQ(canvas.At(3, 3), 0xFFFFFFu);
  // Asking twice gives the same handle, which lets other tests compare a selected object with a
  // fresh GetStockObject call.
  EXPECT_EQ(plat::GetStockObject(plat::kStockBlackBrush),
            plat::GetStockObject(plat::kStockBlackBrush));
  EXPECT_EQ(plat::GetStockObject(99), plat::kNoHandle);
}

TEST(StockObjects, SystemFontIsDejaVuSansCondensedNormalWeight) {
  plat::LogFont font{};
  // On success GetObject returns the number of bytes it wrote, here the whole structure.
  ASSERT_EQ(plat::GetObject(plat::GetStockObject(plat::kStockSystemFont), sizeof(font), &font),
            static_cast<int>(sizeof(plat::LogFont)));
  EXPECT_EQ(std::u16string(font.faceName), u"DejaVu Sans Condensed");
  EXPECT_EQ(font.weight, 400);
  EXPECT_NE(font.height, 0);
}

// fontconfig gives some other face when a family is missing and says nothing: the
// system font and the bold display fonts made from it must really be the condensed
// faces, and a font without a face name takes the system family.
TEST(StockObjects, SystemFontResolvesToTheCondensedFace) {
  plat::LogFont system{};
  plat::GetObject(plat::GetStockObject(plat::kStockSystemFont), sizeof(system), &system);
  // Zero-initialised, so its face name is empty and the system family has to be filled in.
  plat::LogFont unnamed{};
  unnamed.height = -25;
  unnamed.weight = 700;
  const struct {
    plat::LogFont font;
    std::int32_t weight;
    const char* face;
  } cases[] = {
      {system, 400, "DejaVu Sans Condensed"},
      {system, 700, "DejaVu Sans Condensed Bold"},
      {unnamed, 700, "DejaVu Sans Condensed Bold"},
  };
  for (const auto& c : cases) {
    plat::LogFont font = c.font;
    // The weight comes from the case, so the one system description serves for both the normal and
    // the bold face.
    font.weight = c.weight;
    std::unique_ptr<plat::draw::FontData> data = plat::draw::MakeFontData(font);
    ASSERT_NE(data, nullptr);
    // Compares the face that was really found, not the requested name, which would look right even
    // after a substitution.
    EXPECT_EQ(plat::draw::ResolvedFaceName(*data), c.face)
        << "is fonts-dejavu-extra installed? (scripts/deps.sh)";
  }
}

TEST(Contexts, NewContextStartsWithWhiteBrushAndBlackPen) {
  MemCanvas canvas(8, 8, 0x0000FF);
  // The rectangle covers pixels 1 to 6 on both axes, with 7 exclusive. So (6, 6) is still outline,
  // while (0, 0) and (7, 7) keep the background.
  ASSERT_TRUE(plat::Rectangle(canvas.dc(), 1, 1, 7, 7));
  EXPECT_EQ(canvas.At(1, 1), 0x000000u);  // outline: the black pen
  EXPECT_EQ(canvas.At(6, 6), 0x000000u);
  EXPECT_EQ(canvas.At(3, 3), 0xFFFFFFu);  // fill: the white brush
  EXPECT_EQ(canvas.At(0, 0), 0x0000FFu);
  EXPECT_EQ(canvas.At(7, 7), 0x0000FFu);
}

// A context has a separate place for each kind of object: selecting a font or bitmap leaves the
// brush alone, and SelectObject returns the previous object of the same kind.
TEST(Contexts, SelectReturnsThePreviousObject) {
  plat::Hdc dc = plat::CreateCompatibleDC(0);
  ASSERT_NE(dc, plat::kNoHandle);
  Hgdiobj a = plat::CreateSolidBrush(0x112233);
  Hgdiobj b = plat::CreateSolidBrush(0x445566);
  plat::LogFont lf{};
  lf.height = -20;
  Hgdiobj font = plat::CreateFontIndirect(&lf);
  Hgdiobj bitmap = plat::CreateCompatibleBitmap(dc, 3, 3);

  EXPECT_EQ(plat::SelectObject(dc, a), plat::GetStockObject(plat::kStockWhiteBrush));
  EXPECT_EQ(plat::SelectObject(dc, b), a);
  // Selecting what is already selected returns that same handle and not an error.
  EXPECT_EQ(plat::SelectObject(dc, b), b);
  EXPECT_EQ(plat::SelectObject(dc, font), plat::GetStockObject(plat::kStockSystemFont));
  // The bitmap a new context starts with has to be kept from this call, as it is needed to take
  // ours out again.
  Hgdiobj initialBitmap = plat::SelectObject(dc, bitmap);
  EXPECT_NE(initialBitmap, plat::kNoHandle);
  EXPECT_EQ(plat::SelectObject(dc, initialBitmap), bitmap);
  EXPECT_EQ(plat::SelectObject(dc, font), font);
  // Putting the stock font and brush back frees ours; a selected object cannot be deleted, so the
  // deletions below depend on it.
  EXPECT_EQ(plat::SelectObject(dc, plat::GetStockObject(plat::kStockSystemFont)), font);
  EXPECT_EQ(plat::SelectObject(dc, plat::GetStockObject(plat::kStockWhiteBrush)), b);

  EXPECT_EQ(plat::SelectObject(dc, 0x30FFFFFFu), plat::kNoHandle);  // unknown object
  EXPECT_EQ(plat::SelectObject(0x20FFFFFFu, a), plat::kNoHandle);   // unknown context
  for (Hgdiobj h : {a, b, font, bitmap}) EXPECT_TRUE(plat::DeleteObject(h));
  EXPECT_TRUE(plat::DeleteDC(dc));
}

TEST(Contexts, BitmapLivesInOneContextAtATime) {
  plat::Hdc first = plat::CreateCompatibleDC(0);
  plat::Hdc second = plat::CreateCompatibleDC(first);
  Hgdiobj bitmap = plat::CreateCompatibleBitmap(first, 5, 5);
  Hgdiobj initial = plat::SelectObject(first, bitmap);
  ASSERT_NE(initial, plat::kNoHandle);
  // The bitmap is still in `first`, so the second context refuses it. Once the first takes its
  // initial bitmap back, the same call succeeds.
  EXPECT_EQ(plat::SelectObject(second, bitmap), plat::kNoHandle);
  plat::SelectObject(first, initial);
  EXPECT_NE(plat::SelectObject(second, bitmap), plat::kNoHandle);
  // A context that is deleted lets go of its objects.
  EXPECT_TRUE(plat::DeleteDC(second));
  // Succeeds although the bitmap was never selected out of `second`, because deleting that context
  // released it.
  EXPECT_TRUE(plat::DeleteObject(bitmap));
  EXPECT_TRUE(plat::DeleteDC(first));
}

TEST(Objects, DeleteRefusesStockAndSelectedObjects) {
  for (int stock : {plat::kStockWhiteBrush, plat::kStockBlackBrush, plat::kStockSystemFont})
    EXPECT_FALSE(plat::DeleteObject(plat::GetStockObject(stock))) << stock;
  MemCanvas canvas(4, 4);
  plat::Rect all{0, 0, 4, 4};
  // Filling with the black brush after the refused deletes shows that they left it intact.
  EXPECT_NE(plat::FillRect(canvas.dc(), &all, plat::GetStockObject(plat::kStockBlackBrush)), 0);
  EXPECT_EQ(canvas.At(2, 2), 0x000000u);  // still usable

  Hgdiobj brush = plat::CreateSolidBrush(0x00FF00);
  Hgdiobj previous = plat::SelectObject(canvas.dc(), brush);
  EXPECT_FALSE(plat::DeleteObject(brush));
  // The canvas selected this bitmap in its constructor, so it is in use just like the brush.
  EXPECT_FALSE(plat::DeleteObject(canvas.bitmap()));
  // The outline takes rows and columns 0 and 3, so (1, 1) shows the brush itself.
  plat::Rectangle(canvas.dc(), 0, 0, 4, 4);
  EXPECT_EQ(canvas.At(1, 1), 0x00FF00u);  // the refused delete changed nothing
  // The brush must leave the context before the delete on the next line can succeed.
  plat::SelectObject(canvas.dc(), previous);
  EXPECT_TRUE(plat::DeleteObject(brush));
  EXPECT_FALSE(plat::DeleteObject(brush));  // already gone
}

TEST(Objects, DeletedContextReleasesItsBrushAndFont) {
  plat::Hdc dc = plat::CreateCompatibleDC(0);
  Hgdiobj brush = plat::CreateSolidBrush(0x010203);
  plat::LogFont lf{};
  Hgdiobj font = plat::CreateFontIndirect(&lf);
  // Neither object is selected out again before DeleteDC; that they can be deleted afterwards
  // shows that the context let go of both.
  plat::SelectObject(dc, brush);
  plat::SelectObject(dc, font);
  ASSERT_TRUE(plat::DeleteDC(dc));
  EXPECT_TRUE(plat::DeleteObject(brush));
  EXPECT_TRUE(plat::DeleteObject(font));
  EXPECT_FALSE(plat::DeleteDC(dc));
}

TEST(Objects, GetObjectDescribesBitmapsAndFonts) {
  Hgdiobj bitmap = plat::CreateCompatibleBitmap(0, 640, 48);
  plat::BitmapInfo info{};
  ASSERT_EQ(plat::GetObject(bitmap, sizeof(info), &info), 24);
  EXPECT_EQ(info.width, 640);
  EXPECT_EQ(info.height, 48);
  EXPECT_EQ(info.planes, 1);
  EXPECT_EQ(info.bitsPixel, 32);
  // Four bytes for each of 640 pixels, 2560 in all, to match the 32 bits per pixel.
  EXPECT_EQ(info.widthBytes, 640 * 4);
  // A short buffer gets only what fits.
  unsigned char head[8];
  // Marks the buffer so that a write past the 6 bytes allowed below would change head[6].
  std::memset(head, 0xAB, sizeof(head));
  EXPECT_EQ(plat::GetObject(bitmap, 6, head), 6);
  EXPECT_EQ(head[6], 0xAB);
  EXPECT_TRUE(plat::DeleteObject(bitmap));

  // Starts all zero, because the memcmp below compares every byte, including the unused end of the
  // face name.
  plat::LogFont in{};
  in.height = -33;
  in.weight = 700;
  in.quality = 5;
  // The size of the literal counts its terminating zero, so the name is copied complete.
  std::memcpy(in.faceName, u"DejaVu Sans", sizeof(u"DejaVu Sans"));
  Hgdiobj font = plat::CreateFontIndirect(&in);
  plat::LogFont out{};
  ASSERT_EQ(plat::GetObject(font, sizeof(out), &out), 92);
  EXPECT_EQ(std::memcmp(&in, &out, sizeof(in)), 0);
  EXPECT_TRUE(plat::DeleteObject(font));

  EXPECT_EQ(plat::GetObject(0x30FFFFFFu, sizeof(out), &out), 0);
}

TEST(Objects, CompatibleBitmapSizes) {
  struct Case {
    std::int32_t w, h;
    bool made;
    std::int32_t gotW, gotH;
  };
  // A zero on either side gives a 1x1 bitmap, not 0x10 or 10x1. Negative sides and a side of 40000
  // are refused, and so is 10000x10000, which is 100 million pixels. The last case would overflow
  // a 32-bit product of its sides.
  const Case cases[] = {
      {800, 480, true, 800, 480},
      {0, 10, true, 1, 1},
      {10, 0, true, 1, 1},
      {-1, 10, false, 0, 0},
      {40000, 10, false, 0, 0},
      {10000, 10000, false, 0, 0},
      {INT32_MAX, INT32_MAX, false, 0, 0},
  };
  for (const Case& c : cases) {
    Hgdiobj bitmap = plat::CreateCompatibleBitmap(0, c.w, c.h);
    EXPECT_EQ(bitmap != plat::kNoHandle, c.made) << c.w << "x" << c.h;
    if (!bitmap) continue;
    plat::BitmapInfo info{};
    plat::GetObject(bitmap, sizeof(info), &info);
    EXPECT_EQ(info.width, c.gotW);
    EXPECT_EQ(info.height, c.gotH);
    plat::DeleteObject(bitmap);
  }
}

TEST(MulDiv, RoundsToNearestWithHalvesAwayFromZero) {
  struct Case {
    std::int32_t a, b, c, result;
  };
  // 26 * 96 / 72 is 34.67 and gives 35; 5 / -2 is -2.5 and gives -3. The product needs more than
  // 32 bits: INT32_MAX * 2 / 2 must come back whole. A zero divisor or a result that does not fit
  // gives -1, as for INT32_MIN * -1. A caller cannot tell this from a true -1, such as -1 * 1 / 2.
  const Case cases[] = {
      {12, 96, 72, 16},       {19, 96, 72, 25},
      {26, 96, 72, 35},       {173, 96, 72, 231},
      {1, 1, 2, 1},           {3, 1, 2, 2},
      {-1, 1, 2, -1},         {-3, 1, 2, -2},
      {1, 1, 3, 0},           {2, 1, 3, 1},
      {-2, 1, 3, -1},         {5, 1, -2, -3},
      {-5, -1, -2, -3},       {7, 0, 5, 0},
      {1, 1, 0, -1},          {INT32_MAX, 2, 2, INT32_MAX},
      {INT32_MAX, 2, 1, -1},  {INT32_MIN, 1, 1, INT32_MIN},
      {INT32_MIN, -1, 1, -1}, {65536, 65536, 65536, 65536},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plat::MulDiv(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
}

TEST(DeviceCaps, LogicalPixelsFollowTheDpiSetting) {
  plat::Hdc screen = plat::GetDC(0);
  ASSERT_NE(screen, plat::kNoHandle);
  EXPECT_EQ(plat::GetDeviceCaps(screen, plat::kCapLogPixelsY), 96);
  // The context obtained earlier reports the new value, so the setting is read at each query and
  // not copied when the context is made.
  plat::SetLogicalDpi(120);
  EXPECT_EQ(plat::GetDeviceCaps(screen, plat::kCapLogPixelsY), 120);
  // The setting is shared by the whole process; tests that run later in it would otherwise see
  // 120.
  plat::SetLogicalDpi(96);
  EXPECT_EQ(plat::GetDeviceCaps(0x20FFFFFFu, plat::kCapLogPixelsY), 0);
  EXPECT_TRUE(plat::ReleaseDC(0, screen));
  // A released screen context is gone, so releasing it again fails.
  EXPECT_FALSE(plat::ReleaseDC(0, screen));
}

TEST(ScreenContext, DrawsOnTheScreenSurfaceOnceSet) {
  plat::Hdc before = plat::GetDC(0);
  ASSERT_NE(before, plat::kNoHandle);
  // With no screen set, GetDC still gives a usable context, on a surface one pixel wide.
  EXPECT_EQ(cairo_image_surface_get_width(plat::DCSurface(before)), 1);
  plat::ReleaseDC(0, before);

  cairo_surface_t* screen = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 20, 10);
  plat::SetScreenSurface(screen);
  plat::Hdc dc = plat::GetDC(0);
  EXPECT_EQ(plat::DCSurface(dc), screen);
  // Covers x 2 to 4 and y 3 to 5, so (5, 6) is just outside and must stay black.
  plat::Rect r{2, 3, 5, 6};
  plat::FillRect(dc, &r, plat::GetStockObject(plat::kStockWhiteBrush));
  EXPECT_EQ(draw_test::SurfacePixel(screen, 2, 3), 0xFFFFFFu);
  EXPECT_EQ(draw_test::SurfacePixel(screen, 5, 6), 0x000000u);
  plat::ReleaseDC(0, dc);
  // Detaches the surface before the test gives up its reference, so that later screen contexts do
  // not draw on it.
  plat::SetScreenSurface(nullptr);
  cairo_surface_destroy(screen);
}

TEST(FaultPlan, FailedCreationsGiveNoHandle) {
  // Handles of all kinds are passed as plain 32-bit numbers, so one loop can run every creation
  // with the call that undoes it: DeleteObject, DeleteDC or, for the screen context, ReleaseDC.
  struct Creation {
    const char* name;
    std::function<std::uint32_t()> create;
    std::function<bool(std::uint32_t)> destroy;
  };
  auto deleteObject = [](std::uint32_t h) { return plat::DeleteObject(h); };
  const Creation creations[] = {
      {"brush", [] { return plat::CreateSolidBrush(0); }, deleteObject},
      {"bitmap", [] { return plat::CreateCompatibleBitmap(0, 4, 4); }, deleteObject},
      {"font",
       [] {
         plat::LogFont lf{};
         return plat::CreateFontIndirect(&lf);
       },
       deleteObject},
      {"memory context", [] { return plat::CreateCompatibleDC(0); },
       [](std::uint32_t h) { return plat::DeleteDC(h); }},
      {"screen context", [] { return plat::GetDC(0); },
       [](std::uint32_t h) { return plat::ReleaseDC(0, h); }},
  };
  for (const Creation& c : creations) {
    // Armed anew for each case, so that each kind of creation meets the fault itself.
    plat::FaultArm(plat::FaultOp::kDrawCreate);
    EXPECT_EQ(c.create(), plat::kNoHandle) << c.name;
    // Must come before the second attempt, which shows that the failure left nothing behind that
    // stops a later creation.
    plat::FaultReset();
    std::uint32_t made = c.create();
    EXPECT_NE(made, plat::kNoHandle) << c.name;
    EXPECT_TRUE(c.destroy(made)) << c.name;
  }
}

TEST(InvalidHandles, DrawingOnAnUnknownContextFails) {
  const plat::Hdc bogus = 0x20FFFFFFu;
  plat::Rect r{0, 0, 4, 4};
  EXPECT_FALSE(plat::Rectangle(bogus, 0, 0, 4, 4));
  EXPECT_FALSE(plat::Ellipse(bogus, 0, 0, 4, 4));
  EXPECT_EQ(plat::FillRect(bogus, &r, plat::GetStockObject(0)), 0);
  EXPECT_EQ(plat::DrawText(bogus, u"x", 1, &r, 0), 0);
  EXPECT_FALSE(plat::DrawEdge(bogus, &r, plat::kEdgeEtched, 0xC00F));
  // An unknown context is an error here, whereas 0 is accepted, as the other tests do when they
  // have no context to match.
  EXPECT_EQ(plat::CreateCompatibleDC(bogus), plat::kNoHandle);
  MemCanvas canvas(4, 4);
  // A font is not a brush.
  EXPECT_EQ(plat::FillRect(canvas.dc(), &r, plat::GetStockObject(plat::kStockSystemFont)), 0);
  // A null rectangle returns 0 even with a valid context and brush.
  EXPECT_EQ(plat::FillRect(canvas.dc(), nullptr, plat::GetStockObject(0)), 0);
}

}  // namespace
