// Internal to the platform layer: the Cairo surfaces behind device contexts and bitmaps,
// for the window system, which composes the screen and paints windows with the same
// drawing path as the application.
#pragma once
#include <cairo.h>

#include "platform/base/types.h"

namespace plat {

// A device context that draws onto `surface` (an image surface, CAIRO_FORMAT_RGB24 or
// ARGB32), with its origin at (originX, originY) of the surface and everything clipped
// to `clip` (surface coordinates). The context holds a reference to the surface.
// Delete it with DeleteDC.
Hdc CreateSurfaceDC(cairo_surface_t* surface, std::int32_t originX, std::int32_t originY,
                    Rect clip);
// Moves an existing surface context (paint contexts are reused).
bool SetSurfaceDCTarget(Hdc dc, cairo_surface_t* surface, std::int32_t originX,
                        std::int32_t originY, Rect clip);
// The surface a context draws on (the selected bitmap's for a memory context), borrowed.
cairo_surface_t* DCSurface(Hdc dc);
// Makes what the context left for later (an erase a block copy did not cover).
void FlushDC(Hdc dc);
// The surface of a bitmap object, borrowed.
cairo_surface_t* BitmapSurface(Hgdiobj bitmap);

// Set by the window system at start: the screen surface that GetDC(0) draws on.
void SetScreenSurface(cairo_surface_t* screen);

}  // namespace plat
