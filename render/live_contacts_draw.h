// Drawing the live view: the trails on the Canvas (they stay until a clear), the marks
// of each contact down at its current position (drawn over the copy of the Canvas at
// each paint, so that they move with the contact) and the header strip.
#pragma once
#include <cstdint>

#include "platform/base/types.h"
#include "render/render_state.h"
#include "touch/live_contacts.h"

constexpr std::int32_t kHeaderStripHeight = 20;

// The palette's brushes and the small font of the labels and the header. False when one
// cannot be made (the view then draws what it can).
bool CreateLiveDrawing(RenderState& state);
void DestroyLiveDrawing(RenderState& state);

// Draws on the Canvas what the contacts did since the last call: a trail from each
// contact's previous position, a ring where it went down, a cross where it lifted.
void DrawLiveTrails(RenderState& state, LiveContactsRecord& live);
// Draws, on `dc` (the paint's context), each contact that is down: a cross at its
// position, an ellipse of its size when it has one, and its identifier beside it.
void DrawLiveMarks(plat::Hdc dc, const RenderState& state, const LiveContactsRecord& live);
// Redraws the header strip along the top of the Canvas: contacts down and the most seen
// at once, the most recent contact (identifier, position, velocity, size) and the report
// rate over the second before `nowUs`; in red, with what failed, after a failed check.
void DrawHeaderStrip(RenderState& state, LiveContactsRecord& live, std::uint64_t nowUs);
// Wipes the trails: the background and panel repainted as at a BEGIN (on BkColor first
// where BkMode paints no background of its own), and the contacts' trails restarted.
void ClearLiveCanvas(RenderState& state, LiveContactsRecord& live);
// The header's text (for tests): at most `capacity` characters with the terminator.
void FormatHeaderStrip(LiveContactsRecord& live, char16_t* text, std::uint32_t capacity,
                       std::uint64_t nowUs);
