/*
 * Starts Xvfb, sends it pointer and key input through xdotool, and turns its screen into pictures
 * that can be compared or searched pixel by pixel. Screen dumps and PNG files both become a
 * Picture with the top byte cleared, so that their pixels compare as plain integers. An XServer
 * has to have started before Client, Capture or an XInput is of use, because each of them runs a
 * tool against its display name.
 */
#include "e2e/x11_support.h"

#include <cairo.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace e2e {

// The condition is tested before the clock, so it runs at least once even with a timeout of 0, and
// once more after the sleep that crosses the deadline. A condition that blocks is not interrupted.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // between two polls
  }
}

Picture LoadPng(const std::string& path) {
  Picture picture;
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  // On failure cairo still returns a surface object, in an error state, which may be destroyed
  // like any other; the picture then stays 0x0.
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(s);
    picture.width = cairo_image_surface_get_width(s);
    picture.height = cairo_image_surface_get_height(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    picture.pixels.reserve(static_cast<std::size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
      // Rows are stride bytes apart, which may be more than width * 4. Each pixel is a
      // native-endian 32-bit word, and the mask removes its top byte (alpha or unused), which
      // would otherwise spoil comparisons.
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
      for (int x = 0; x < picture.width; ++x) picture.pixels.push_back(row[x] & 0xFFFFFF);
    }
  }
  cairo_surface_destroy(s);
  return picture;
}

bool SavePng(const Picture& picture, const std::string& path) {
  cairo_surface_t* s =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width, picture.height);
  // Cairo asks for a flush before its pixels are touched directly and for mark_dirty afterwards,
  // or it may work from stale contents.
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < picture.height; ++y)
    std::memcpy(data + y * stride, &picture.pixels[static_cast<std::size_t>(y) * picture.width],
                static_cast<std::size_t>(picture.width) * 4);
  cairo_surface_mark_dirty(s);
  const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

namespace {

// The fields of the file header, in their order; each is 32 bits, most significant first.
enum XwdField {
  kHeaderSize,
  kFileVersion,
  kPixmapFormat,
  kPixmapDepth,
  kPixmapWidth,
  kPixmapHeight,
  kXOffset,
  kByteOrder,
  kBitmapUnit,
  kBitmapBitOrder,
  kBitmapPad,
  kBitsPerPixel,
  kBytesPerLine,
  kVisualClass,
  kRedMask,
  kGreenMask,
  kBlueMask,
  kBitsPerRgb,
  kColormapEntries,
  kColorCount,
  // The header has 25 fields, 100 bytes in all; the last five are read but have no name here.
  kXwdFields = 25
};
constexpr std::uint32_t kXwdVersion = 7;
constexpr std::uint32_t kZPixmap = 2;
constexpr std::uint32_t kTrueColor = 4;
constexpr std::uint32_t kLsbFirst = 0;
constexpr std::size_t kXwdColorBytes = 12;

std::uint32_t BigEndian(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

}  // namespace

bool DecodeXwd(const std::string& bytes, Picture* picture, std::string* error) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() < kXwdFields * 4) {
    *error = "the window dump is " + std::to_string(bytes.size()) + " bytes, shorter than a header";
    return false;
  }
  std::uint32_t h[kXwdFields];
  for (int i = 0; i < kXwdFields; ++i) h[i] = BigEndian(data + 4 * i);
  const std::uint32_t bits = h[kBitsPerPixel];
  // The masks must be exactly 8-8-8 with red on top, because the pixel loop below takes the
  // assembled value as 0xRRGGBB without shifting channels. A visual class above TrueColor passes
  // as well.
  if (h[kFileVersion] != kXwdVersion || h[kPixmapFormat] != kZPixmap ||
      (bits != 24 && bits != 32) || h[kVisualClass] < kTrueColor || h[kRedMask] != 0xFF0000 ||
      h[kGreenMask] != 0xFF00 || h[kBlueMask] != 0xFF) {
    *error = "the window dump is not a 24-bit colour Z image (version " +
             std::to_string(h[kFileVersion]) + ", format " + std::to_string(h[kPixmapFormat]) +
             ", " + std::to_string(bits) + " bits a pixel)";
    return false;
  }
  const std::uint64_t width = h[kPixmapWidth], height = h[kPixmapHeight], size = bits / 8;
  // The pixels follow the header, whose stated size can exceed the 100 fixed bytes, and then the
  // colour table. A header size of 104 with 256 colours puts them at 104 + 256 * 12 = 3176.
  const std::uint64_t start = std::uint64_t{h[kHeaderSize]} + h[kColorCount] * kXwdColorBytes;
  const std::uint64_t line = h[kBytesPerLine];
  // A line may be longer than its pixels because of padding: 1023 pixels of 3 bytes take 3069
  // bytes, padded to 3072 for 32-bit alignment. The check comes before the picture is touched, so
  // a refused dump leaves it as it was.
  if (line < width * size || start + line * height > bytes.size()) {
    *error = "the window dump holds fewer pixels than its header gives (" + std::to_string(width) +
             "x" + std::to_string(height) + ")";
    return false;
  }
  picture->width = static_cast<int>(width);
  picture->height = static_cast<int>(height);
  picture->pixels.assign(width * height, 0);
  for (std::uint64_t y = 0; y < height; ++y) {
    for (std::uint64_t x = 0; x < width; ++x) {
      const unsigned char* p = data + start + y * line + x * size;
      std::uint32_t v = 0;
      for (std::uint64_t i = 0; i < size; ++i) {
        // Puts the bytes together in the dump's own order: at 3 bytes a pixel, 56 34 12 (hex) with
        // the least significant first and 12 34 56 with the most significant first both give
        // 0x123456.
        v |= std::uint32_t{p[i]} << (8 * (h[kByteOrder] == kLsbFirst ? i : size - 1 - i));
      }
      picture->pixels[y * width + x] = v & 0xFFFFFF;
    }
  }
  return true;
}

Mismatch Compare(const Picture& part, const Picture& whole, int left, int top) {
  Mismatch m;
  for (int y = 0; y < part.height; ++y) {
    for (int x = 0; x < part.width; ++x) {
      const int wx = left + x, wy = top + y;
      const bool inside = wx >= 0 && wy >= 0 && wx < whole.width && wy < whole.height;
      // 0xFFFFFFFF cannot equal a pixel whose top byte is clear, so a position outside `whole`
      // counts as a mismatch and is recognisable in `found`.
      const std::uint32_t found = inside ? whole.At(wx, wy) : 0xFFFFFFFF;
      if (found == part.At(x, y)) continue;
      if (m.count++ == 0) {
        m.x = x;
        m.y = y;
        m.expected = part.At(x, y);
        m.found = found;
      }
    }
  }
  return m;
}

bool Locate(const Picture& part, const Picture& whole, int* left, int* top) {
  // An empty part would match at once at (0, 0), since Compare finds no differing pixel in it; a
  // snapshot that could not be read must not count as found.
  if (part.width == 0 || part.height == 0) return false;
  // The bounds keep the part wholly inside: a part 640 wide in a screen 1024 wide is tried at x =
  // 0 to 384, and a part larger than the screen nowhere. The first match from the top, then from
  // the left, wins; without one, *left and *top stay untouched.
  for (int y = 0; y + part.height <= whole.height; ++y) {
    for (int x = 0; x + part.width <= whole.width; ++x) {
      // The top row first: nearly every wrong place fails within a few pixels.
      bool row = true;
      for (int i = 0; i < part.width && row; ++i) row = whole.At(x + i, y) == part.At(i, 0);
      if (row && Compare(part, whole, x, y).count == 0) {
        *left = x;
        *top = y;
        return true;
      }
    }
  }
  return false;
}

XServer::XServer(int width, int height, const std::string& dir) : dir_(dir) {
  const std::string xvfb = FindProgram("Xvfb");
  if (xvfb.empty()) {
    error_ =
        "Xvfb is not on PATH: install the Debian package xvfb (scripts/deps.sh installs it); "
        "the tests on a real X server cannot run without it";
    return;
  }
  // -displayfd: the server takes the first free display number and writes it to stdout
  // once it accepts clients.
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // Every xdotool or xwd run is a client that soon disconnects; without -noreset the server would
  // reset itself whenever the last one left.
  process_ =
      std::make_unique<Background>(xvfb,
                                   std::vector<std::string>{"-displayfd", "1", "-screen", "0",
                                                            screen, "-nolisten", "tcp", "-noreset"},
                                   dir);
  std::string number;
  bool ended = false;
  WaitUntil([&] {
    const std::string out = process_->Stdout();
    // The number counts only once its newline has arrived, so a half-written "1" of "12" is not
    // taken for the display.
    if (out.find('\n') != std::string::npos) {
      number = out.substr(0, out.find('\n'));
      return true;
    }
    ended = process_->Wait(0) != -1;
    return ended;
  });
  if (number.empty()) {
    error_ = std::string("Xvfb ") + (ended ? "ended" : "gave no display number within 20 s") +
             ": " + process_->Stderr();
    return;
  }
  display_ = ":" + number;
}

XServer::~XServer() {
  if (!process_) return;
  process_->Signal(SIGTERM);
  process_->Wait(kDisplayDeadlineMs);
}

ToolResult XServer::Client(const std::string& name, const std::vector<std::string>& args) const {
  const std::string path = FindProgram(name);
  if (path.empty()) {
    ToolResult missing;
    missing.err = name + " is not on PATH (scripts/deps.sh installs it)";
    return missing;
  }
  return Run(path, args, kDisplayDeadlineMs, {"DISPLAY=" + display_});
}

bool XServer::Capture(Picture* picture, std::string* error) const {
  // The file name is fixed, so captures that share a directory must not overlap.
  const std::string file = dir_ + "/screen.xwd";
  const ToolResult r = Client("xwd", {"-root", "-silent", "-out", file});
  if (r.exitCode != 0) {
    *error = "xwd -root failed (exit " + std::to_string(r.exitCode) + "): " + r.err;
    return false;
  }
  const bool ok = DecodeXwd(testing_support::ReadFile(file), picture, error);
  unlink(file.c_str());
  return ok;
}

::testing::AssertionResult XInput::Xdotool(const std::vector<std::string>& args) {
  const ToolResult r = server_.Client("xdotool", args);
  if (r.exitCode == 0) return ::testing::AssertionSuccess();
  std::string line = "xdotool";
  for (const std::string& a : args) line += " " + a;
  return ::testing::AssertionFailure() << line << " failed (exit " << r.exitCode << "): " << r.err;
}

::testing::AssertionResult XInput::Press(int x, int y) {
  // Moving and pressing go in one xdotool run, in this order, so the button goes down at the new
  // place. With the program's screen at left 100, x = 20 becomes 120 on the X screen.
  return Xdotool(
      {"mousemove", std::to_string(left_ + x), std::to_string(top_ + y), "mousedown", "1"});
}

::testing::AssertionResult XInput::MoveTo(int x, int y) {
  return Xdotool({"mousemove", std::to_string(left_ + x), std::to_string(top_ + y)});
}

::testing::AssertionResult XInput::Release() {
  return Xdotool({"mouseup", "1"});
}

::testing::AssertionResult XInput::Click(int x, int y) {
  return Xdotool({"mousemove", std::to_string(left_ + x), std::to_string(top_ + y), "click", "1"});
}

::testing::AssertionResult XInput::Key(const std::string& key, bool down) {
  return Xdotool({down ? "keydown" : "keyup", key});
}

::testing::AssertionResult XInput::ParkOnScreen(int x, int y) {
  // No offset is added here, unlike in the methods above.
  return Xdotool({"mousemove", std::to_string(x), std::to_string(y)});
}

}  // namespace e2e
