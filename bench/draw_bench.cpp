// Drawing costs: the full-surface block copy (the Canvas paint) against a plain memcpy
// of the same bytes, a solid fill of a whole surface against a memset of its bytes (fair
// and warm, at 800x480, 1920x1080 and 3840x2160), a 10-pixel ellipse, and a label's text.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstring>
#include <vector>

#include "bench/baselines.h"
#include "platform/draw/draw.h"
#include "platform/draw/surface.h"

namespace {

struct Contexts {
  Contexts(int w, int h) {
    src = plat::CreateCompatibleDC(0);
    dst = plat::CreateCompatibleDC(0);
    srcBitmap = plat::CreateCompatibleBitmap(src, w, h);
    dstBitmap = plat::CreateCompatibleBitmap(dst, w, h);
    srcOld = plat::SelectObject(src, srcBitmap);
    dstOld = plat::SelectObject(dst, dstBitmap);
    // Write every page of both: untouched pages would all read the one zero page.
    plat::Rect all{0, 0, w, h};
    plat::FillRect(src, &all, plat::GetStockObject(plat::kStockWhiteBrush));
    plat::FillRect(dst, &all, plat::GetStockObject(plat::kStockBlackBrush));
  }
  ~Contexts() {
    plat::SelectObject(src, srcOld);
    plat::SelectObject(dst, dstOld);
    plat::DeleteObject(srcBitmap);
    plat::DeleteObject(dstBitmap);
    plat::DeleteDC(src);
    plat::DeleteDC(dst);
  }
  plat::Hdc src, dst;
  plat::Hgdiobj srcBitmap, dstBitmap, srcOld, dstOld;
};

// The baseline: memcpy of a surface's bytes.
void BM_MemcpySurface(benchmark::State& state) {
  std::size_t bytes = static_cast<std::size_t>(state.range(0) * state.range(1) * 4);
  std::vector<unsigned char> a(bytes, 1), b(bytes, 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_BitBltSurface(benchmark::State& state) {
  int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Contexts c(w, h);
  for (auto _ : state) {
    plat::BitBlt(c.dst, 0, 0, w, h, c.src, 0, 0, plat::kSrcCopy);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * w * h * 4);
}

// The paint as the window system does it: the Canvas into a surface context at an origin.
void BM_BitBltIntoSurfaceContext(benchmark::State& state) {
  int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Contexts c(w, h);
  cairo_surface_t* screen = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h + 30);
  plat::Hdc paint = plat::CreateSurfaceDC(screen, 0, 30, plat::Rect{0, 30, w, h + 30});
  for (auto _ : state) {
    plat::BitBlt(paint, 0, 0, w, h, c.src, 0, 0, plat::kSrcCopy);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * w * h * 4);
  plat::DeleteDC(paint);
  cairo_surface_destroy(screen);
}

// FillRect of a whole surface with one colour: range 2 picks a colour whose pixel has four
// equal bytes (white) or differing ones (the panel grey with its opaque alpha byte).
void BM_FillRectSurface(benchmark::State& state) {
  int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Contexts c(w, h);
  const bool white = state.range(2) != 0;
  plat::Hgdiobj brush = plat::CreateSolidBrush(white ? 0xFFFFFF : 0x999999);
  const plat::Rect all{0, 0, w, h};
  const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
  bench_support::Baseline::Memset(bytes, bytes).Run(state, [&] {
    plat::FillRect(c.dst, &all, brush);
  });
  state.SetLabel(white ? "white" : "grey");
  plat::DeleteObject(brush);
}

void BM_Ellipse10(benchmark::State& state) {
  Contexts c(800, 480);
  plat::Hgdiobj brush = plat::CreateSolidBrush(0x0000FF);
  plat::Hgdiobj old = plat::SelectObject(c.dst, brush);
  int i = 0;
  for (auto _ : state) {
    int x = 100 + (i++ & 255);
    plat::Ellipse(c.dst, x - 5, 200 - 5, x + 5, 200 + 5);
  }
  plat::SelectObject(c.dst, old);
  plat::DeleteObject(brush);
}

void BM_EllipseHuge(benchmark::State& state) {
  Contexts c(800, 480);
  for (auto _ : state)
    plat::Ellipse(c.dst, 400 - 0x3FFFFFFF, 240 - 0x3FFFFFFF, 400 + 0x3FFFFFFF, 240 + 0x3FFFFFFF);
}

void BM_DrawTextLabel(benchmark::State& state) {
  plat::WarmUpText();
  Contexts c(800, 480);
  plat::LogFont lf{};
  plat::GetObject(plat::GetStockObject(plat::kStockSystemFont), sizeof(lf), &lf);
  lf.height = -25;
  lf.weight = 700;
  lf.quality = 5;
  plat::Hgdiobj font = plat::CreateFontIndirect(&lf);
  plat::Hgdiobj old = plat::SelectObject(c.dst, font);
  plat::Rect box{20, 80, 220, 120};
  for (auto _ : state) {
    plat::SetTextColor(c.dst, 0x0000FF);
    plat::SetBkColor(c.dst, 0x999999);
    plat::DrawText(c.dst, u"PAN", -1, &box, plat::kDtCenter | plat::kDtVCenter);
  }
  plat::SelectObject(c.dst, old);
  plat::DeleteObject(font);
}

// Alternating texts, as SCROLL highlights do: the layout is redone every time.
void BM_DrawTextChanging(benchmark::State& state) {
  plat::WarmUpText();
  Contexts c(800, 480);
  plat::Rect box{20, 140, 220, 180};
  const char16_t* texts[2] = {u"SCROLL ^", u"SCROLL >"};
  int i = 0;
  for (auto _ : state)
    plat::DrawText(c.dst, texts[i++ & 1], -1, &box, plat::kDtCenter | plat::kDtVCenter);
}

}  // namespace

void ScreenSizes(benchmark::internal::Benchmark* b) {
  b->Args({800, 480})->Args({1920, 1080})->Args({3840, 2160});
}
void ScreenSizesAndColours(benchmark::internal::Benchmark* b) {
  for (int white = 0; white <= 1; ++white)
    b->Args({800, 480, white})->Args({1920, 1080, white})->Args({3840, 2160, white});
}

BENCHMARK(BM_MemcpySurface)->Apply(ScreenSizes);
BENCHMARK(BM_BitBltSurface)->Apply(ScreenSizes);
BENCHMARK(BM_BitBltIntoSurfaceContext)->Apply(ScreenSizes);
BENCHMARK(BM_FillRectSurface)
    ->Apply(ScreenSizesAndColours)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ellipse10);
BENCHMARK(BM_EllipseHuge);
BENCHMARK(BM_DrawTextLabel);
BENCHMARK(BM_DrawTextChanging);
BENCHMARK_MAIN();
