// orvalisview on a real display server (X11, or Wayland nested in X11), driven by real
// pointer and keyboard input: the steps that the display tests share.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "e2e/e2e_support.h"
#include "e2e/x11_support.h"
#include "support/test_env.h"

namespace e2e {

class PointerSession : public ::testing::Test {
 protected:
  static constexpr int kWidth = 800, kHeight = 480;  // the program's screen

  PointerSession();
  ~PointerSession() override;

  // Starts an X server of this size; a failure names what is missing.
  void StartXServer(int width, int height);
  // orvalisview --display sdl --screen 800x480 with these changes to its environment
  // (the video driver), then waits until its window exists.
  void StartViewer(const EnvChanges& env);
  // Input from now on lands on the program's screen placed at (left, top) of the X screen.
  void PlaceScreenAt(int left, int top);

  // A one-finger drag: PAN in the DataReadout while it moves, then the statistics line.
  void DragIsAPan();
  // A quick click: one SELECT.
  void TapIsASelect();
  // Ctrl held with a drag: a second finger mirrored around the screen's centre, so the
  // pan point stays put and the span between the fingers (the PAN disc's width) grows.
  void CtrlDragIsAPinchThatGrowsThePanDisc();
  // The X screen over the window's area shows what the program's snapshot shows.
  void ScreenShowsTheSnapshot();
  // A click on the caption's close box ends the program with exit code 0.
  void CloseBoxEndsTheRun();
  // Every step above in turn, stopping at the first that fails: what each display runs.
  void EveryPointerStep();

  // The program's own picture of its screen.
  Picture Snapshot(const std::string& name);
  // The debug log gets this line (a statistics line is written there and shown together).
  void ExpectInDebugLog(const std::string& line);

  testing_support::TestDirs dirs_;
  const std::string dir_;  // beside the device root: logs and pictures
  std::unique_ptr<XServer> server_;
  std::unique_ptr<Background> viewer_;
  std::unique_ptr<XInput> input_;
  int screenWidth_ = 0, screenHeight_ = 0;  // the X screen
  int left_ = 0, top_ = 0;                  // the program's screen on it
};

}  // namespace e2e
