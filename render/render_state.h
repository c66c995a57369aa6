// What the drawings of the viewer work on: the settings and the screen they read, the
// windows they ask to repaint, the lift-seen flag that turns highlights red, and the
// drawing objects they own (the DrawingKit, the Canvas, the wallpaper, the live view's
// brushes) with the pinch's font state.
#pragma once
#include "core/lift_seen.h"
#include "core/viewer_windows.h"
#include "platform/base/types.h"
#include "render/drawing_kit.h"
#include "render/guide_prompt.h"
#include "render/live_drawing.h"
#include "render/pinch.h"
#include "render/wallpaper.h"
#include "settings/settings.h"

struct RenderState {
  const SettingsRecord& settings;
  const Screen& screen;
  const ViewerWindows& windows;
  const LiftSeen& liftSeen;
  DrawingKitRecord kit{};
  plat::Hdc canvas = plat::kNoHandle;  // memory context with the screen-sized bitmap selected
  WallpaperRecord wallpaper{};
  PinchState pinch{};
  LiveDrawingRecord liveDrawing{};
  GuidePromptRecord guidePrompt{};
};
