// The gesture engine: turns frames of contacts (from the display backend's pointer
// input, `orvalis-ctl touch` and `orvalis-touch --gestures`) into gesture messages for
// the top-level window under the first contact.
#pragma once
#include <string>

namespace plat {

// Loads the metrics (defaults, then `metricsFile` when not empty: "name = value" lines;
// an unknown name or a bad value fails with the file and line in *error) and hooks the
// engine into the window system (contact sink, timers) and the message port.
bool StartGestureEngine(const std::string& metricsFile, std::string* error);
void StopGestureEngine();

}  // namespace plat
