// Real display servers for end-to-end tests: Xvfb on a display number it picks itself,
// pointer and keyboard input through xdotool (the XTEST extension), and the X screen as a
// picture (xwd) to hold against the program's own snapshot.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace e2e {

// Deadlines for conditions on real servers: generous, for a loaded 2-core machine under
// the sanitizers.
constexpr int kDisplayDeadlineMs = 20000;

// Polls `condition` until it holds or the deadline passes; false on the deadline.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = kDisplayDeadlineMs);

// An RGB picture, 0x00RRGGBB per pixel, rows from the top.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// A PNG file (the program's snapshot); an empty picture when it cannot be read.
Picture LoadPng(const std::string& path);
bool SavePng(const Picture& picture, const std::string& path);
// The dump `xwd` writes of a 24-bit colour screen in Z format: 32 bits a pixel, or packed in
// 24 when windows of other visuals are on the screen. Anything else is refused with the
// reason.
bool DecodeXwd(const std::string& bytes, Picture* picture, std::string* error);

// Where `part` differs from `whole` with its top-left corner at (left, top) of `whole`;
// pixels of `part` that fall outside `whole` count as different.
struct Mismatch {
  long count = 0;
  int x = -1, y = -1;  // the first one, in `part`
  std::uint32_t expected = 0, found = 0;
};
Mismatch Compare(const Picture& part, const Picture& whole, int left, int top);
// The place where `part` lies in `whole` pixel for pixel.
bool Locate(const Picture& part, const Picture& whole, int* left, int* top);

// Xvfb with one screen of width x height at 24 bits. Its output goes to files in `dir`.
class XServer {
 public:
  XServer(int width, int height, const std::string& dir);
  ~XServer();  // SIGTERM, so that the server removes its socket and lock file
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool Started() const { return !display_.empty(); }
  const std::string& error() const { return error_; }      // why it did not start
  const std::string& display() const { return display_; }  // ":N"
  // A system program (xdotool, xwd, ...) run to its end as a client of this server.
  ToolResult Client(const std::string& name, const std::vector<std::string>& args) const;
  // The whole X screen.
  bool Capture(Picture* picture, std::string* error) const;

 private:
  std::string dir_, display_, error_;
  std::unique_ptr<Background> process_;
};

// Real pointer and keyboard input on an X server, in the program's screen pixels: the
// program's screen has its top-left corner at (left, top) of the X screen.
class XInput {
 public:
  XInput(const XServer& server, int left, int top) : server_(server), left_(left), top_(top) {}
  ::testing::AssertionResult Press(int x, int y);  // the left button, down at (x, y)
  ::testing::AssertionResult MoveTo(int x, int y);
  ::testing::AssertionResult Release();
  ::testing::AssertionResult Click(int x, int y);  // down and up at once
  ::testing::AssertionResult Key(const std::string& key, bool down);
  // Moves the pointer to (x, y) of the X screen itself, e.g. off the window.
  ::testing::AssertionResult ParkOnScreen(int x, int y);

 private:
  ::testing::AssertionResult Xdotool(const std::vector<std::string>& args);
  const XServer& server_;
  int left_, top_;
};

}  // namespace e2e
