// A page rendered by headless Chromium, as a user's browser would show it: the picture
// and what the page said on its console.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace chromium_page {

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // rows top to bottom
  const std::uint8_t* At(int x, int y) const {
    return &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(x)) *
                3];
  }
};

struct Rendered {
  Image image;
  std::vector<std::string> console;  // the lines Chromium logged from the page's console
};

// Renders `htmlPath` at `width` x `height` CSS pixels into `workDir` (a fresh profile
// there too).
::testing::AssertionResult Render(const std::string& htmlPath, const std::string& workDir,
                                  int width, int height, Rendered* rendered);

struct Box {
  int x, y;
  int dataPixels;  // pixels of saturated colour inside
};

// Every box of `w` x `h` pixels of exactly the colour rgb (its corner pixels and edges'
// middles), found by its top left corner.
std::vector<Box> FindBoxes(const Image& image, int w, int h, std::uint8_t r, std::uint8_t g,
                           std::uint8_t b);

}  // namespace chromium_page
