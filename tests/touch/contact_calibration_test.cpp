// The calibration matrix of the live view: strict parsing, and libinput's meaning (the
// matrix applied to the position normalised to 0..1 of the screen).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "touch/contact_calibration.h"

namespace {

using ::testing::HasSubstr;

TEST(ContactCalibration, SixFiniteNumbersPlainOrAsLibinputWritesThem) {
  struct Good {
    const char* text;
    double m[6];
  };
  const Good good[] = {
      {"1 0 0 0 1 0", {1, 0, 0, 0, 1, 0}},
      {"  0 1 0\t1 0 0\n", {0, 1, 0, 1, 0, 0}},
      {"1.03 -0.02 +0.5e-2 0 -1 1", {1.03, -0.02, 0.005, 0, -1, 1}},
      {"ENV{LIBINPUT_CALIBRATION_MATRIX}=\"1 0 0 0 -1 1\"", {1, 0, 0, 0, -1, 1}},
      {"LIBINPUT_CALIBRATION_MATRIX=\"0 1 0 1 0 0\"\n", {0, 1, 0, 1, 0, 0}},
  };
  for (const Good& g : good) {
    SCOPED_TRACE(g.text);
    ContactCalibration c;
    std::string error;
    ASSERT_TRUE(ParseContactCalibration(g.text, &c, &error)) << error;
    EXPECT_TRUE(c.on);
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(c.m[i], g.m[i]) << i;
  }
  struct Bad {
    const char* text;
    const char* says;
  };
  // A wrong count is reported as the number of values found, a bad value by its place, counted
  // from 1, and its quoted text. 1e999 is written like a number but overflows a double, so it is
  // refused along with nan and inf.
  const Bad bad[] = {
      {"", "found 0"},
      {"1 0 0 0 1", "found 5"},
      {"1 0 0 0 1 0 0", "found 7"},
      {"1 0 nan 0 1 0", "number 3 \"nan\""},
      {"1 0 0 inf 1 0", "number 4 \"inf\""},
      {"1 0 0 0 1 1e999", "number 6 \"1e999\""},
      {"1,0 0 0 1 0 0", "number 1 \"1,0\""},
      {"0x1 0 0 0 1 0", "number 1 \"0x1\""},
      {"1 0 0 0 1 +", "number 6 \"+\""},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.text);
    ContactCalibration c;
    std::string error;
    EXPECT_FALSE(ParseContactCalibration(b.text, &c, &error));
    EXPECT_THAT(error, HasSubstr(b.says));
    // `c` is new for each text, so a set flag could only come from the failed parse.
    EXPECT_FALSE(c.on) << "nothing kept";
  }
}

TEST(ContactCalibration, TheMatrixActsOnNormalisedPositions) {
  struct Case {
    const char* matrix;
    plat::Point in, out;  // on 800 x 480
  };
  // The first three numbers give x and the last three y: two factors, then a shift in parts of the
  // screen. In the fifth row (0, 480) is (0, 1) normalised, so x is 0.1 * 800 = 80 and y is (1 -
  // 0.25) * 480 = 360.
  const Case cases[] = {
      {"1 0 0 0 1 0", {100, 60}, {100, 60}},
      {"1 0 0 0 -1 1", {100, 60}, {100, 420}},  // Y upside down
      {"-1 0 1 0 1 0", {100, 60}, {700, 60}},   // X mirrored
      {"0 1 0 1 0 0", {400, 120}, {200, 240}},  // axes swapped: x' = y/480*800
      {"1 0 0.1 0 1 -0.25", {0, 480}, {80, 360}},
      {"1e9 0 0 0 1 0", {800, 0}, {2147483647, 0}},  // far off stays in range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.matrix);
    ContactCalibration calibration;
    // Set ahead of the parse, which has to leave the screen size alone: the expected points scale
    // by it.
    calibration.screenWidth = 800;
    calibration.screenHeight = 480;
    std::string error;
    ASSERT_TRUE(ParseContactCalibration(c.matrix, &calibration, &error)) << error;
    const plat::Point out = CalibratePoint(calibration, c.in);
    EXPECT_EQ(out.x, c.out.x);
    EXPECT_EQ(out.y, c.out.y);
  }
  // With the flag off the matrix is not applied; its zeros would otherwise send the point to (0,
  // 0).
  const plat::Point off = CalibratePoint(ContactCalibration{false, {}, 800, 480}, {5, 6});
  EXPECT_EQ(off.x, 5);
  EXPECT_EQ(off.y, 6);
}

}  // namespace
