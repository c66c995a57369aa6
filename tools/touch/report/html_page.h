// Building blocks of the report pages: text made safe for HTML, a self-contained page
// (its style inline, no script, nothing fetched) and plots drawn as inline SVG into boxes
// of a known size and background, each with an id, so that a page can be checked by eye
// and by a program.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace touchtool {

// `text` with & < > " ' as character references, and control characters and invalid
// UTF-8 as U+FFFD, so that text from a device or a file never becomes markup.
std::string HtmlEscape(const std::string& text);

// The page around `body` (already markup), titled `title` (text).
std::string HtmlPage(const std::string& title, const std::string& body);

// The box every plot is drawn in, and its background (what a test looks for).
inline constexpr int kPlotWidth = 360;
inline constexpr int kPlotHeight = 270;
inline constexpr const char* kPlotBackground = "#fafaf4";

// Colours of data: saturated, unlike the frame and the background.
inline constexpr const char* kTargetColour = "#d01010";
inline constexpr const char* kReportColour = "#1050d0";
inline constexpr const char* kOffsetColour = "#e07800";
const char* SeriesColour(std::size_t i);

// A plot of a rectangle of data space (y down, as on a screen), scaled evenly on both
// axes and centred in the box, or stretched to fill it.
class SvgPlot {
 public:
  SvgPlot(std::string id, double x0, double y0, double x1, double y1, bool even = true);

  void Line(double ax, double ay, double bx, double by, const char* colour, double width = 1.5,
            bool dashed = false);
  void Polyline(const std::vector<double>& xy, const char* colour, double width = 1.5);
  void Dot(double x, double y, double radius, const char* colour);
  void Circle(double x, double y, double radius, const char* colour);  // radius in data units
  void Cross(double x, double y, const char* colour);
  void Arrow(double ax, double ay, double bx, double by, const char* colour);
  void Rect(double x, double y, double w, double h, const char* colour);  // filled
  // A label in the box's pixels from its top left.
  void Label(int px, int py, const std::string& text, const char* colour = "#333333");
  // The svg element, with `caption` (text) under it in a figure.
  std::string Figure(const std::string& caption) const;

 private:
  double Px(double x) const { return ox_ + (x - x0_) * sx_; }
  double Py(double y) const { return oy_ + (y - y0_) * sy_; }

  std::string id_;
  double x0_, y0_, sx_ = 1, sy_ = 1, ox_ = 0, oy_ = 0;
  std::string body_;
};

// A histogram of `values` in `bins` bins from 0 to the largest value (or `top`).
std::string HistogramFigure(const std::string& id, const std::vector<double>& values,
                            const std::string& unit, const std::string& caption);

}  // namespace touchtool
