// The long-lived drawing objects (brushes by gesture identifier, 24 bold display fonts),
// the off-screen Canvas of screen size, and the paint that copies it to the window.
#pragma once
#include <cstdint>

#include "platform/base/types.h"
#include "settings/gesture_kinds.h"

// The brushes by gesture identifier (a kind with a colour has one), then black and red,
// outside the identifiers.
constexpr std::uint32_t kBlackBrushEntry = kGestureIdCount;
constexpr std::uint32_t kRedBrushEntry = kGestureIdCount + 1;
constexpr std::uint32_t kGestureBrushCount = kGestureIdCount + 2;

struct DrawingKitRecord {
  plat::Hgdiobj GestureBrushes[kGestureBrushCount];
  plat::Hgdiobj DisplayFonts[25];  // entries 1..24 used
};

struct RenderState;

// Creates the gesture brushes from the settings' colours (and the black and red ones) and
// the 24 bold display fonts of 12 to 173 points, otherwise the system font. Always true;
// an object whose creation fails stays empty.
bool CreateDrawingKit(RenderState& state);
// Deletes every object of the DrawingKit that exists and empties its entry.
void DestroyDrawingKit(DrawingKitRecord& kit);
// Creates the Canvas with a bitmap of screen size selected for the whole run.
void CreateCanvas(RenderState& state);
// Deletes the Canvas and its bitmap, when there is one, and empties the handle.
void DestroyCanvas(RenderState& state);
// What a paint draws over the copy of the Canvas, on the paint's context.
struct PaintOverlay {
  void (*draw)(plat::Hdc dc, void* context);
  void* context;
};
// Handles a paint of `window` by copying the whole Canvas to it, then lets `overlay` (when
// given) draw on the paint's context. Returns 0.
plat::LResult PaintFromCanvas(const RenderState& state, plat::Hwnd window,
                              PaintOverlay overlay = {nullptr, nullptr});
