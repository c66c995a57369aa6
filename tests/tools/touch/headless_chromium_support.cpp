/*
 * Renders a page with the installed Chromium and looks for solid boxes in the picture. Render runs
 * the browser through the shell with its output in a log, picks the console lines out of that log,
 * and has convert turn the PNG screenshot into a PPM simple enough for ReadPpm. FindBoxes then
 * works on the pixels alone and compares colours exactly, so it needs a picture with one device
 * pixel to a CSS pixel.
 */
#include "tools/touch/headless_chromium_support.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace chromium_page {

namespace {

// Inside single quotes the shell expands nothing, but a single quote ends them. So one in the text
// closes the quotes, adds an escaped quote and opens them again.
std::string Quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

bool ReadPpm(const std::string& path, Image* image) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  in >> magic >> image->width >> image->height >> maxValue;
  // Exactly one whitespace byte parts the header from the pixels; left unread, it would shift all
  // the colours by a byte.
  in.get();
  if (magic != "P6" || maxValue != 255 || image->width <= 0 || image->height <= 0) return false;
  image->rgb.resize(static_cast<std::size_t>(image->width) *
                    static_cast<std::size_t>(image->height) * 3);
  in.read(reinterpret_cast<char*>(image->rgb.data()),
          static_cast<std::streamsize>(image->rgb.size()));
  // A file with fewer bytes than its size promises fails the read and so gives false.
  return static_cast<bool>(in);
}

}  // namespace

::testing::AssertionResult Render(const std::string& htmlPath, const std::string& workDir,
                                  int width, int height, Rendered* rendered) {
  const std::string png = workDir + "/page.png", ppm = workDir + "/page.ppm";
  const std::string log = workDir + "/chromium.log";
  std::string command =
      "chromium --headless --disable-gpu --disable-quic --no-first-run "
      "--disable-background-networking --disable-component-update --disable-sync "
      "--hide-scrollbars --force-device-scale-factor=1 "
      "--enable-logging=stderr --v=0 ";
  // Chromium's sandbox refuses to run as root.
  if (geteuid() == 0) command += "--no-sandbox ";
  command += "--user-data-dir=" + Quoted(workDir + "/profile") +
             " --window-size=" + std::to_string(width) + "," + std::to_string(height) +
             " --screenshot=" + Quoted(png) + " " + Quoted("file://" + htmlPath) + " >" +
             Quoted(log) + " 2>&1";
  // The time limit turns a hung browser into a failure with its log, not a test that never ends.
  if (std::system(("timeout 120 " + command).c_str()) != 0) {
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    return ::testing::AssertionFailure()
           << "chromium failed (is it installed? scripts/deps.sh): " << text.str();
  }
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (line.find(":CONSOLE") != std::string::npos) rendered->console.push_back(line);
  }
  // Eight bits a channel give the maximum value of 255 that ReadPpm insists on.
  if (std::system(("convert " + Quoted(png) + " -depth 8 " + Quoted("ppm:" + ppm)).c_str()) != 0 ||
      !ReadPpm(ppm, &rendered->image)) {
    return ::testing::AssertionFailure() << "cannot read the screenshot " << png;
  }
  return ::testing::AssertionSuccess();
}

std::vector<Box> FindBoxes(const Image& image, int w, int h, std::uint8_t r, std::uint8_t g,
                           std::uint8_t b) {
  // Points outside the picture count as another colour, so a box touching the border can still be
  // found.
  const auto is = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return false;
    const std::uint8_t* p = image.At(x, y);
    return p[0] == r && p[1] == g && p[2] == b;
  };
  std::vector<Box> boxes;
  for (int y = 0; y + h <= image.height; ++y) {
    for (int x = 0; x + w <= image.width; ++x) {
      // Only a top left corner has the colour here but neither to its left nor above, so a box is
      // found once.
      if (!is(x, y) || is(x - 1, y) || is(x, y - 1)) continue;
      // The far corners must have the colour and the pixels just past them must not, which fixes
      // the size: for w = 10 at x = 5, column 14 matches and column 15 differs.
      if (!is(x + w - 1, y) || !is(x, y + h - 1) || !is(x + w - 1, y + h - 1) || is(x + w, y) ||
          is(x, y + h) || !is(x + w / 2, y) || !is(x, y + h / 2))
        continue;
      Box box{x, y, 0};
      for (int yy = y; yy < y + h; ++yy) {
        for (int xx = x; xx < x + w; ++xx) {
          const std::uint8_t* p = image.At(xx, yy);
          // The spread between channels measures saturation: any grey gives 0, while (200, 50, 50)
          // gives 150 and counts.
          const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
          if (hi - lo > 100) ++box.dataPixels;
        }
      }
      boxes.push_back(box);
    }
  }
  return boxes;
}

}  // namespace chromium_page
