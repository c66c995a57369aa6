/*
 * Supplies the building blocks of the report pages: text escaping, the page frame with its styles,
 * a small SVG plotter and a histogram built on it. An SvgPlot fixes its scale and offset when
 * constructed, each drawing call appends markup to `body_`, and Figure wraps what has gathered, so
 * shapes overlap in call order. Labels, captions, plot ids and the page title are escaped here.
 * Page bodies and colour strings are inserted as they are, so callers must pass finished markup
 * and plain colour values.
 */
#include "tools/touch/report/html_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "platform/base/utf8_sequence.h"

namespace touchtool {

namespace {

// In pixels, on each side of the plot.
constexpr int kMargin = 16;

// One decimal is enough for pixel positions. NaN and infinity become 0.0, because "nan" or "inf"
// is not a number in SVG.
std::string N(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", std::isfinite(v) ? v : 0.0);
  return text;
}

}  // namespace

// Both kinds of quotes are escaped, so the result can stand in a quoted attribute, such as the id
// in Figure, as well as in element text.
std::string HtmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  plat::AppendUtf8(&out, text, "&#xFFFD;", [](std::string* out, unsigned char c) {
    switch (c) {
      case '&':
        *out += "&amp;";
        break;
      case '<':
        *out += "&lt;";
        break;
      case '>':
        *out += "&gt;";
        break;
      case '"':
        *out += "&quot;";
        break;
      case '\'':
        *out += "&#39;";
        break;
      // Kept as they are, since the device descriptions and plans shown in `pre` blocks need their
      // line breaks.
      case '\n':
      case '\t':
        *out += static_cast<char>(c);
        break;
      default:
        // The remaining control characters are not valid in HTML text, so each becomes the
        // replacement character.
        if (c < 0x20 || c == 0x7F) {
          *out += "&#xFFFD;";
        } else {
          *out += static_cast<char>(c);
        }
    }
  });
  return out;
}

std::string HtmlPage(const std::string& title, const std::string& body) {
  // The policy blocks scripts and anything loaded from elsewhere; only inline styles and data:
  // images work. An addition to the page has to keep within that or change the policy too.
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
         "style-src 'unsafe-inline'; img-src data:\">\n<title>" +
         HtmlEscape(title) +
         "</title>\n<style>\n"
         "body{font-family:sans-serif;margin:16px;color:#222;background:#fff}\n"
         "h1{font-size:20px}h2{font-size:16px;margin-top:20px}\n"
         "pre{background:#f2f2f2;padding:8px;font-size:12px;overflow-x:auto}\n"
         "table{border-collapse:collapse;font-size:13px}td,th{border:1px solid #ccc;padding:3px "
         "6px;"
         "text-align:left;vertical-align:top}\n"
         ".pass{color:#106010;font-weight:bold}.fail{color:#b00000;font-weight:bold}"
         ".na{color:#777}\n"
         ".plots{display:flex;flex-wrap:wrap;gap:12px}\n"
         "figure{margin:0;width:" +
         std::to_string(kPlotWidth) +
         "px}figcaption{font-size:12px;margin-top:2px}\n"
         "svg.plot{display:block}\n</style>\n</head>\n<body>\n" +
         body + "</body>\n</html>\n";
}

const char* SeriesColour(std::size_t i) {
  static const char* const kColours[] = {"#1050d0", "#d01010", "#10a030", "#b010b0", "#e07800",
                                         "#0090a0", "#806000", "#6030e0", "#c02060", "#408000"};
  // Wraps around, so series 10 has the colour of series 0.
  return kColours[i % (sizeof(kColours) / sizeof(kColours[0]))];
}

SvgPlot::SvgPlot(std::string id, double x0, double y0, double x1, double y1, bool even)
    : id_(std::move(id)), x0_(x0), y0_(y0) {
  // The floor keeps an empty or reversed range from dividing by zero or flipping the plot.
  const double w = std::max(x1 - x0, 1e-9), h = std::max(y1 - y0, 1e-9);
  const double innerW = kPlotWidth - 2 * kMargin, innerH = kPlotHeight - 2 * kMargin;
  sx_ = innerW / w;
  sy_ = innerH / h;
  // Even scaling takes the smaller scale so that both directions fit, and must be settled before
  // the offsets that centre the result. If the inner area were 400 by 200 px, a 100 by 100 range
  // would get scale 2, leave 200 px spare across and start at x = 16 + 100 = 116.
  if (even) sx_ = sy_ = std::min(sx_, sy_);
  ox_ = kMargin + (innerW - w * sx_) / 2;
  oy_ = kMargin + (innerH - h * sy_) / 2;
  body_ += "<rect x=\"" + N(ox_) + "\" y=\"" + N(oy_) + "\" width=\"" + N(w * sx_) +
           "\" height=\"" + N(h * sy_) + "\" fill=\"none\" stroke=\"#aaaaaa\"/>";
}

void SvgPlot::Line(double ax, double ay, double bx, double by, const char* colour, double width,
                   bool dashed) {
  body_ += "<line x1=\"" + N(Px(ax)) + "\" y1=\"" + N(Py(ay)) + "\" x2=\"" + N(Px(bx)) +
           "\" y2=\"" + N(Py(by)) + "\" stroke=\"" + colour + "\" stroke-width=\"" + N(width) +
           "\"" + (dashed ? " stroke-dasharray=\"6 4\"" : "") + "/>";
}

void SvgPlot::Polyline(const std::vector<double>& xy, const char* colour, double width) {
  // Four numbers make two points, the least that gives a visible line. A single point is drawn as
  // a dot instead, and an empty list draws nothing.
  if (xy.size() < 4) {
    if (xy.size() >= 2) Dot(xy[0], xy[1], 2, colour);
    return;
  }
  body_ += "<polyline fill=\"none\" stroke=\"" + std::string(colour) + "\" stroke-width=\"" +
           N(width) + "\" points=\"";
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) {
    body_ += N(Px(xy[i])) + "," + N(Py(xy[i + 1])) + " ";
  }
  body_ += "\"/>";
}

// The radius is in pixels and does not follow the plot's scale, unlike that of Circle.
void SvgPlot::Dot(double x, double y, double radius, const char* colour) {
  body_ += "<circle cx=\"" + N(Px(x)) + "\" cy=\"" + N(Py(y)) + "\" r=\"" + N(radius) +
           "\" fill=\"" + colour + "\"/>";
}

void SvgPlot::Circle(double x, double y, double radius, const char* colour) {
  // The radius is in data units and scaled by `sx_` alone, so it holds in both directions only in
  // an evenly scaled plot.
  body_ += "<circle cx=\"" + N(Px(x)) + "\" cy=\"" + N(Py(y)) + "\" r=\"" + N(radius * sx_) +
           "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"1.5\"/>";
}

void SvgPlot::Cross(double x, double y, const char* colour) {
  const double px = Px(x), py = Py(y);
  // The arms are 6 px long whatever the scale, so the cross stays visible on a large surface.
  body_ += "<path d=\"M" + N(px - 6) + " " + N(py) + "H" + N(px + 6) + "M" + N(px) + " " +
           N(py - 6) + "V" + N(py + 6) + "\" stroke=\"" + colour + "\" stroke-width=\"2\"/>";
}

void SvgPlot::Arrow(double ax, double ay, double bx, double by, const char* colour) {
  const double x1 = Px(ax), y1 = Py(ay), x2 = Px(bx), y2 = Py(by);
  body_ += "<line x1=\"" + N(x1) + "\" y1=\"" + N(y1) + "\" x2=\"" + N(x2) + "\" y2=\"" + N(y2) +
           "\" stroke=\"" + colour + "\" stroke-width=\"2\"/>";
  const double length = std::hypot(x2 - x1, y2 - y1);
  // Below one pixel the direction means little, and a length of zero would divide by zero, so only
  // the line is drawn.
  if (length < 1) return;
  const double ux = (x2 - x1) / length, uy = (y2 - y1) / length;
  // The head is at most 8 px long and at most half the arrow, so a 10 px arrow gets a 5 px head.
  const double head = std::min(8.0, length / 2);
  // The head's back corners lie `head` behind the tip and half of that to each side. An arrow from
  // (0, 0) to (20, 0) has its tip there and its corners at (12, 4) and (12, -4).
  body_ += "<path d=\"M" + N(x2) + " " + N(y2) + "L" + N(x2 - head * ux - head * 0.5 * uy) + " " +
           N(y2 - head * uy + head * 0.5 * ux) + "L" + N(x2 - head * ux + head * 0.5 * uy) + " " +
           N(y2 - head * uy - head * 0.5 * ux) + "Z\" fill=\"" + colour + "\"/>";
}

// As y grows downwards, (x, y) is the top left corner. Width and height are in data units.
void SvgPlot::Rect(double x, double y, double w, double h, const char* colour) {
  body_ += "<rect x=\"" + N(Px(x)) + "\" y=\"" + N(Py(y)) + "\" width=\"" + N(w * sx_) +
           "\" height=\"" + N(h * sy_) + "\" fill=\"" + colour + "\"/>";
}

// The position is in pixels of the whole figure, so labels stay put whatever range the plot
// covers.
void SvgPlot::Label(int px, int py, const std::string& text, const char* colour) {
  body_ += "<text x=\"" + std::to_string(px) + "\" y=\"" + std::to_string(py) +
           "\" font-size=\"11\" fill=\"" + colour + "\">" + HtmlEscape(text) + "</text>";
}

std::string SvgPlot::Figure(const std::string& caption) const {
  return "<figure><svg class=\"plot\" id=\"" + HtmlEscape(id_) + "\" width=\"" +
         std::to_string(kPlotWidth) + "\" height=\"" + std::to_string(kPlotHeight) +
         "\" viewBox=\"0 0 " + std::to_string(kPlotWidth) + " " + std::to_string(kPlotHeight) +
         "\" xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"100%\" height=\"100%\" fill=\"" +
         kPlotBackground + "\"/>" + body_ + "</svg><figcaption>" + HtmlEscape(caption) +
         "</figcaption></figure>\n";
}

std::string HistogramFigure(const std::string& id, const std::vector<double>& values,
                            const std::string& unit, const std::string& caption) {
  constexpr int kBins = 40;
  double top = 0;
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  // The bins up to the 99th percentile but at most five times the median (pauses between
  // touches would squeeze the rest), larger values counted in the last bin.
  if (!sorted.empty()) {
    // The index is cut to a whole number: 11 values give 0.99 * 10 = 9.9, so index 9. Subtracting
    // 1 from the size needs the test for empty above.
    const double p99 =
        sorted[static_cast<std::size_t>(0.99 * static_cast<double>(sorted.size() - 1))];
    // With a median of 8 and a 99th percentile of 200, the bins end at 40 before the headroom is
    // added.
    top = std::min(p99, 5 * sorted[sorted.size() / 2]);
  }
  // Reached when there are no values or the chosen limit is zero; the bin calculation divides by
  // `top`.
  if (top <= 0) top = 1;
  // The headroom keeps a value equal to the limit out of the overflow: with 40 widened to 42, the
  // value 40 falls at 38.1, so in bin 38 of 0 to 39.
  top *= 1.05;
  std::vector<int> counts(kBins, 0);
  for (double v : values) {
    const int bin = std::clamp(static_cast<int>(v / top * kBins), 0, kBins - 1);
    ++counts[static_cast<std::size_t>(bin)];
  }
  // At least 1, so that an empty histogram does not divide by zero. The tallest bin then has a
  // height of 1.
  const int most = std::max(1, *std::max_element(counts.begin(), counts.end()));
  SvgPlot plot(id, 0, 0, kBins, 1, false);
  for (int b = 0; b < kBins; ++b) {
    const double h = static_cast<double>(counts[static_cast<std::size_t>(b)]) / most;
    // The bar starts at 1 - h so that it stands on the bottom edge, and leaves a tenth of a bin
    // free on each side.
    if (h > 0) plot.Rect(b + 0.1, 1 - h, 0.8, h, kReportColour);
  }
  plot.Label(18, 12,
             std::to_string(values.size()) + " intervals, " + std::to_string(most) +
                 " in the tallest bin");
  plot.Label(18, kPlotHeight - 3, "0");
  char right[64];
  // Shows the limit with its headroom, where the last bin ends, although that bin also counts
  // everything beyond it.
  std::snprintf(right, sizeof right, "%.1f %s", top, unit.c_str());
  plot.Label(kPlotWidth - 80, kPlotHeight - 3, right);
  return plot.Figure(caption);
}

}  // namespace touchtool
