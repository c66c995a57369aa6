// A touch script as a source: each frame line is one message, each `bytes` line one
// message of zero bytes, at the times the delays give (or at once without a pacer).
#pragma once
#include <string>
#include <vector>

#include "tools/touch/pacer.h"
#include "tools/touch/record/observed_source.h"
#include "tools/touch/screen_size.h"
#include "tools/touch/touch_script.h"
#include "tools/touch/touch_sink.h"

namespace touchtool {

// `pacer` null: no waiting. The observers see the frames as the events of the touch
// screen ScriptStream makes of them; a `bytes` line has none. A pacer stopped early lifts
// the contacts the last frame left down. False with "PATH:LINE: reason" when the sink
// failed.
bool RunScript(const std::vector<ScriptStep>& steps, const std::string& path, Pacer* pacer,
               ScreenSize screen, const EventObservers& observers, TouchSink* sink,
               std::string* error);

}  // namespace touchtool
