// A test program's display: the headless backend of the given size, opened once for the
// whole program with its own device root, the text path warmed up, and one window class
// registered for the tests' windows.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/draw/draw.h"
#include "platform/window/display.h"
#include "platform/window/window.h"
#include "support/test_env.h"

namespace testing_support {

class HeadlessDisplayEnvironment : public ::testing::Environment {
 public:
  HeadlessDisplayEnvironment(plat::WndProc proc, const char16_t* className, std::int32_t width,
                             std::int32_t height)
      : proc_(proc), className_(className), width_(width), height_(height) {}

  void SetUp() override {
    dirs_ = std::make_unique<TestDirs>();
    std::string error;
    ASSERT_TRUE(plat::OpenDisplay({"headless", width_, height_}, &error)) << error;
    plat::WarmUpText();
    plat::WindowClass windowClass{};
    windowClass.windowProc = proc_;
    windowClass.background = plat::GetStockObject(plat::kStockWhiteBrush);
    windowClass.className = className_;
    ASSERT_TRUE(plat::RegisterClass(&windowClass));
  }
  void TearDown() override {
    plat::CloseDisplay();
    dirs_.reset();
  }

 private:
  plat::WndProc proc_;
  const char16_t* className_;
  std::int32_t width_, height_;
  std::unique_ptr<TestDirs> dirs_;
};

}  // namespace testing_support
